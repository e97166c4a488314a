import { h, inHiddenPanel, TAB_SHOWN_EVENT } from '../dom';
import type { GameNodePart as GameNode, GamePart } from '../parts/game_parts';
import { fire, type Store } from '../store';
import { CATEGORY_MARKS, moveTooltip, shownNag } from './move_marks';
import { bindMoveMenu } from './move_menu';

type NodeMap = Map<number, GameNode>;

export interface MoveList {
  element: HTMLElement;
}

// The game's moves: the main line in a numbered grid, alternatives as inline lines under the move they
// replace. It is rebuilt only when the core sends a new game part; navigation only moves the highlight.
export function createMoveList(store: Store, form: 'compact' | 'full', id: string): MoveList {
  const list = h('div', { id, class: `move-list ${form}`, 'aria-label': 'Mosse della partita' });
  bindMoveMenu(list, store);
  let builtFrom: unknown = undefined;
  let elements = new Map<number, HTMLElement>();
  let highlighted: HTMLElement | null = null;

  const rebuild = () => {
    const game = store.state.game;
    if (game === builtFrom) return;
    builtFrom = game;
    highlighted = null;
    elements = new Map();
    const started = performance.now();
    list.replaceChildren(...buildList(game, elements, (node) => fire(store, 'goTo', { gameId: game?.gameId ?? '', node: node.id })));
    // Read by the moves tab benchmark; user timings cost nothing unless someone reads them.
    performance.measure('move-list-rebuild', { start: started });
    if (performance.getEntriesByName('move-list-rebuild').length > 200) performance.clearMeasures('move-list-rebuild');
  };

  const highlight = () => {
    const position = store.state.position;
    const current = position && position.parent !== null ? elements.get(position.current) ?? null : null;
    if (current === highlighted) return;
    highlighted?.classList.remove('current');
    highlighted?.removeAttribute('aria-current');
    highlighted = current;
    if (!current) return;
    current.classList.add('current');
    current.setAttribute('aria-current', 'true');
    scrollIntoMiddle(list, current);
  };

  // A long game takes a while to lay out: the list of a hidden tab is drawn when the tab is shown.
  let stale = false;
  const update = () => {
    if (inHiddenPanel(list)) {
      stale = true;
      return;
    }
    stale = false;
    rebuild();
    highlight();
  };
  store.on('*', update);
  document.addEventListener(TAB_SHOWN_EVENT, () => {
    if (stale) update();
  });
  return { element: list };
}

function scrollIntoMiddle(list: HTMLElement, element: HTMLElement): void {
  if (list.clientHeight === 0) return;
  const listBox = list.getBoundingClientRect();
  const box = element.getBoundingClientRect();
  if (box.top >= listBox.top && box.bottom <= listBox.bottom) return;
  list.scrollTop += box.top - listBox.top - list.clientHeight / 2;
}

function buildList(game: GamePart | undefined, elements: Map<number, HTMLElement>, goTo: (node: GameNode) => void): Node[] {
  const nodes: NodeMap = new Map();
  for (const node of game?.nodes ?? []) nodes.set(node.id, node);
  const root: GameNode | undefined = game?.nodes[0];
  if (!game || !root || root.children.length === 0) {
    return [h('p', { class: 'move-list-empty' }, 'Nessuna mossa: muovi un pezzo per iniziare.')];
  }
  const moveElement = (node: GameNode, inLine: boolean) => {
    const element = drawMove(node, inLine, goTo);
    elements.set(node.id, element);
    return element;
  };

  const grid = h('div', { class: 'move-grid' });
  let parent = root;
  let first = true;
  let afterVariation = false;
  while (parent.children.length > 0) {
    const move = nodes.get(parent.children[0]);
    if (!move) break;
    if (move.color === 'w') {
      grid.append(numberCell(`${move.moveNumber}.`), moveElement(move, false));
    } else {
      if (first || afterVariation) grid.append(numberCell(`${move.moveNumber}.`), h('span', { class: 'move-filler' }, '…'));
      grid.append(moveElement(move, false));
    }
    first = false;
    afterVariation = parent.children.length > 1;
    if (afterVariation) {
      const block = h('div', { class: 'variation-block' });
      for (let k = 1; k < parent.children.length; k++) {
        block.appendChild(h('div', { class: 'variation-line' }, ...variationLine(nodes, parent, k, moveElement)));
      }
      grid.appendChild(block);
    }
    parent = move;
  }
  const result = game.mainlineResult;
  return result === '*' ? [grid] : [grid, h('div', { class: 'move-list-result' }, result)];
}

function numberCell(text: string): HTMLElement {
  return h('span', { class: 'move-number' }, text);
}

// "(" + the alternative at child index k of `parent` and its continuation, with nested lines + ")".
function variationLine(
  nodes: NodeMap,
  parent: GameNode,
  k: number,
  moveElement: (node: GameNode, inLine: boolean) => HTMLElement,
): Array<Node | string> {
  const out: Array<Node | string> = ['('];
  let node = nodes.get(parent.children[k]);
  let firstMove = true;
  let numberBlack = true;
  while (node) {
    if (node.color === 'w') out.push(`${node.moveNumber}. `);
    else if (numberBlack) out.push(`${node.moveNumber}... `);
    numberBlack = false;
    out.push(moveElement(node, true), ' ');
    const previous = node.parent === null ? undefined : nodes.get(node.parent);
    if (!firstMove && previous && previous.children.length > 1) {
      for (let j = 1; j < previous.children.length; j++) out.push(...variationLine(nodes, previous, j, moveElement), ' ');
      numberBlack = true;
    }
    firstMove = false;
    node = node.children.length > 0 ? nodes.get(node.children[0]) : undefined;
  }
  if (out[out.length - 1] === ' ') out.pop();
  out.push(')');
  return out;
}

function drawMove(node: GameNode, inLine: boolean, goTo: (node: GameNode) => void): HTMLElement {
  const tooltip = moveTooltip(node);
  const element = h(
    'button',
    {
      type: 'button',
      class: inLine ? 'move in-line' : 'move',
      'data-node': node.id,
      title: tooltip || undefined,
    },
    node.san ?? '',
  );
  const nag = shownNag(node);
  if (nag) element.appendChild(h('span', { class: 'move-nag' }, nag.symbol));
  const mark = node.category ? CATEGORY_MARKS[node.category] : undefined;
  if (mark) element.appendChild(h('span', { class: `move-mark mark-${node.category}` }, mark));
  if (node.comment) element.appendChild(h('span', { class: 'move-comment', role: 'img', 'aria-label': 'Commento' }, '💬'));
  element.addEventListener('click', () => goTo(node));
  return element;
}

// The board's side length and the side column's height for the room the window leaves them.
export const NARROW_WIDTH = 920;
const WIDE_FLOOR = 300;
// Below this a board is hard to play on; a short narrow window scrolls rather than shrink it further.
const NARROW_FLOOR = 280;
const SIDE_COLUMN_FLOOR = 420;

export interface Room {
  width: number;
  height: number;
  // Device pixels per CSS pixel (zoom included).
  pixelRatio: number;
  // Height above the board: header, alert, padding and whatever the board column shows over the board.
  above: number;
  // Height below the board: the rest of the board column and the padding under it.
  below: number;
}

// The board widget draws its squares on a grid whose side is a whole multiple of 8 device pixels; a side
// on that grid leaves no strip beside the squares and keeps every overlay on its square.
// At a fractional zoom the page lays sizes out in 1/64 px steps, which can fall just short of a grid line and
// cost a whole step: a quarter of a device pixel more keeps it on the line.
export function onSquareGrid(side: number, pixelRatio: number): number {
  const ratio = pixelRatio > 0 ? pixelRatio : 1;
  const margin = Number.isInteger(ratio) ? 0 : 0.25;
  return (Math.floor((side * ratio) / 8 + 1e-6) * 8 + margin) / ratio;
}

export function boardSide(room: Room): number {
  const heightLeft = room.height - room.above - room.below;
  const side =
    room.width <= NARROW_WIDTH
      ? Math.min(room.width - 84, Math.max(NARROW_FLOOR, Math.min(680, heightLeft)))
      : Math.max(WIDE_FLOOR, Math.min(heightLeft, room.width - 500, 860));
  return onSquareGrid(Math.max(0, side), room.pixelRatio);
}

// Two columns: the side column reaches down to the bottom padding.
export function sideColumnHeight(windowHeight: number, top: number, bottomPadding: number): number {
  return Math.max(SIDE_COLUMN_FLOOR, Math.floor(windowHeight - top - bottomPadding));
}

export interface BoardSideParts {
  main: HTMLElement;
  boardColumn: HTMLElement;
  boardWrap: HTMLElement;
  sideColumn: HTMLElement;
}

// Keeps `--board-side` and `--side-height` in step with the window, the zoom and whatever the columns
// show around the board (a bar that appears takes its height from the board, so nothing scrolls).
export function bindBoardSide(parts: BoardSideParts): void {
  const { main, boardColumn, boardWrap, sideColumn } = parts;
  let applying = false;
  const apply = () => {
    if (applying) return;
    applying = true;
    const style = getComputedStyle(main);
    const paddingBottom = parseFloat(style.paddingBottom) || 0;
    const board = boardWrap.getBoundingClientRect();
    const column = boardColumn.getBoundingClientRect();
    const room: Room = {
      width: window.innerWidth,
      height: window.innerHeight,
      pixelRatio: window.devicePixelRatio || 1,
      above: board.top + window.scrollY,
      below: column.bottom - board.bottom + paddingBottom,
    };
    const side = `${boardSide(room)}px`;
    if (boardColumn.style.getPropertyValue('--board-side') !== side) {
      boardColumn.style.setProperty('--board-side', side);
    }
    const sideTop = sideColumn.getBoundingClientRect().top + window.scrollY;
    const height = `${sideColumnHeight(window.innerHeight, sideTop, paddingBottom)}px`;
    if (sideColumn.style.getPropertyValue('--side-height') !== height) {
      sideColumn.style.setProperty('--side-height', height);
    }
    applying = false;
  };
  window.addEventListener('resize', apply);
  // Bars appearing or wrapping change the room; the board's own change of size settles at once, as the
  // room around it stays the same.
  new ResizeObserver(() => apply()).observe(boardColumn);
  const above = new ResizeObserver(() => apply());
  for (let element = main.previousElementSibling; element; element = element.previousElementSibling) {
    above.observe(element);
  }
  apply();
}

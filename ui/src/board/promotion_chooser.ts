// The promotion chooser: a darkened layer over the board with a column of the four promotion pieces on the
// promotion square's file.

import type { Orientation, PromotionLetter } from '../parts/game_parts';
import { chooserPlacement, promotionLabel } from './promotion_layout';
import type { PieceColour } from './speech_text';

export interface PromotionRequest {
  destination: string;
  orientation: Orientation;
  colour: PieceColour;
  // Called once with the chosen letter, or null when the user dismissed the chooser. Not called when the
  // chooser is closed by close().
  done(letter: PromotionLetter | null): void;
}

export interface PromotionChooser {
  isOpen(): boolean;
  open(request: PromotionRequest): void;
  close(): void;
}

// `host` holds the layer; `focusHome` gets the focus back when the chooser closes while holding it.
export function createPromotionChooser(host: HTMLElement, focusHome: HTMLElement): PromotionChooser {
  let layer: HTMLElement | null = null;

  // The focus goes back to the board after a choice made from the keyboard; after a click it is let go,
  // so that the arrow keys step through the game again.
  const close = (byKeyboard = true): void => {
    if (!layer) return;
    const active = host.ownerDocument.activeElement;
    const hadFocus = layer.contains(active);
    layer.remove();
    layer = null;
    if (!hadFocus) return;
    if (byKeyboard) focusHome.focus({ preventScroll: true });
    else if (active instanceof HTMLElement) active.blur();
  };

  const open = (request: PromotionRequest): void => {
    close();
    const doc = host.ownerDocument;
    const placement = chooserPlacement(request.destination, request.orientation);
    const chooser = doc.createElement('div');
    chooser.className = 'promotion-chooser';
    const column = doc.createElement('div');
    column.className = `promotion-column cg-wrap ${placement.fromTop ? 'from-top' : 'from-bottom'}`;
    column.style.left = `${placement.column * 12.5}%`;
    for (const piece of placement.pieces) {
      const button = doc.createElement('button');
      button.type = 'button';
      button.className = 'promotion-piece';
      button.dataset.piece = piece.letter;
      button.title = piece.title;
      button.setAttribute('aria-label', promotionLabel(piece));
      const image = doc.createElement('piece');
      image.className = `${piece.role} ${request.colour}`;
      button.appendChild(image);
      column.appendChild(button);
    }
    chooser.appendChild(column);
    chooser.addEventListener('click', (event) => {
      const button = (event.target as Element | null)?.closest<HTMLButtonElement>('button.promotion-piece');
      const letter = (button?.dataset.piece ?? null) as PromotionLetter | null;
      // A click made with Enter or Space has no pointer detail.
      close(event.detail === 0);
      request.done(letter);
    });
    host.appendChild(chooser);
    layer = chooser;
    column.querySelector<HTMLButtonElement>('button')?.focus({ preventScroll: true });
  };

  return { isOpen: () => layer !== null, open, close };
}

// Square colours of the board theme: a checker background (top-left light) and the colour values the page uses.

import { svgDataUrl } from './glyph_pieces';

export function checkerSvg(light: string, dark: string): string {
  let squares = '';
  for (let row = 0; row < 8; row++) {
    for (let column = 0; column < 8; column++) {
      if ((row + column) % 2 === 1) squares += `<rect x="${column}" y="${row}" width="1" height="1"/>`;
    }
  }
  return (
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8" shape-rendering="crispEdges">' +
    `<rect width="8" height="8" fill="${light}"/><g fill="${dark}">${squares}</g></svg>`
  );
}

// The pair applies to the whole window: board, coordinates and anything else drawn in board colours.
export function applyBoardColours(root: HTMLElement, light: string, dark: string): void {
  root.style.setProperty('--board-light', light);
  root.style.setProperty('--board-dark', dark);
  root.style.setProperty('--board-squares', `url("${svgDataUrl(checkerSvg(light, dark))}")`);
}

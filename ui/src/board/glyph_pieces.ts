// The "Glifi" piece set: every piece drawn as a chess symbol in a 45 x 45 vector image. Pure.

import type { PieceColour, PieceRole } from './speech_text';

const symbols: Record<PieceRole, string> = {
  king: '\u265A',
  queen: '\u265B',
  rook: '\u265C',
  bishop: '\u265D',
  knight: '\u265E',
  pawn: '\u265F',
};

const textPresentation = '\uFE0E';

const fonts = "'Segoe UI Symbol','Noto Sans Symbols 2','Apple Symbols','DejaVu Sans','Arial Unicode MS',sans-serif";

const paints: Record<PieceColour, { fill: string; outline: string }> = {
  white: { fill: '#fdfdfd', outline: '#1b1b1f' },
  black: { fill: '#1b1b1f', outline: '#e9e9ee' },
};

export function glyphPieceSvg(role: PieceRole, colour: PieceColour): string {
  const { fill, outline } = paints[colour];
  // paint-order puts the outline under the fill, so only its outer half shows. The baseline at 37 centres the
  // symbols' ink in the square with the system's symbol fonts (at 35.5 they sat 3 px high).
  return (
    '<svg xmlns="http://www.w3.org/2000/svg" width="45" height="45" viewBox="0 0 45 45">' +
    `<text x="22.5" y="37" font-size="40" text-anchor="middle" font-family="${fonts}" ` +
    `fill="${fill}" stroke="${outline}" stroke-width="1.4" stroke-linejoin="round" paint-order="stroke">` +
    `${symbols[role]}${textPresentation}</text></svg>`
  );
}

export function svgDataUrl(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

export function glyphPieceUrl(role: PieceRole, colour: PieceColour): string {
  return svgDataUrl(glyphPieceSvg(role, colour));
}

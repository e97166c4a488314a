// The appearance choices the settings offer, in the order the lists show them.

export const PIECE_SETS: ReadonlyArray<{ value: string; label: string }> = [
  { value: 'varnet', label: 'Varnet' },
  { value: 'glyph', label: 'Glifi' },
  { value: 'merida', label: 'Merida' },
  { value: 'chessnut', label: 'Chessnut' },
  { value: 'spatial', label: 'Spatial' },
  { value: 'celtic', label: 'Celtic' },
];

export const BOARD_THEMES: ReadonlyArray<{ value: string; label: string }> = [
  { value: 'classic', label: 'Classico' },
  { value: 'wood', label: 'Legno' },
  { value: 'marble', label: 'Marmo' },
  { value: 'dark', label: 'Scuro' },
  { value: 'green', label: 'Verde' },
  { value: 'blue', label: 'Blu' },
];

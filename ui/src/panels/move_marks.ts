// The marks drawn after a move: move-quality symbols (NAGs) and the review's classification.

export const NAGS: ReadonlyArray<{ nag: number; symbol: string; label: string }> = [
  { nag: 1, symbol: '!', label: 'Buona mossa' },
  { nag: 3, symbol: '!!', label: 'Mossa eccellente' },
  { nag: 5, symbol: '!?', label: 'Mossa interessante' },
  { nag: 6, symbol: '?!', label: 'Mossa dubbia' },
  { nag: 2, symbol: '?', label: 'Errore' },
  { nag: 4, symbol: '??', label: 'Grave errore' },
];

export const CATEGORY_LABELS: Record<string, string> = {
  brilliant: 'Brillante',
  great: 'Ottima',
  best: 'Migliore',
  good: 'Buona',
  inaccuracy: 'Imprecisione',
  mistake: 'Errore',
  miss: 'Mancata vittoria',
  blunder: 'Svista',
};

// `good` has no mark in the list; the colours live in the style sheet under `mark-<category>`.
export const CATEGORY_MARKS: Record<string, string> = {
  brilliant: '!!',
  great: '!',
  best: '★',
  inaccuracy: '?!',
  mistake: '?',
  miss: '✗',
  blunder: '??',
};

export interface MarkedNode {
  nags?: number[];
  category?: string;
  cpLoss?: number;
  comment?: string;
}

// The first NAG of the table that the node carries.
export function shownNag(node: MarkedNode): (typeof NAGS)[number] | undefined {
  const nags = Array.isArray(node.nags) ? node.nags : [];
  return NAGS.find((entry) => nags.includes(entry.nag));
}

export function moveTooltip(node: MarkedNode): string {
  const parts: string[] = [];
  const category = node.category ? CATEGORY_LABELS[node.category] : undefined;
  if (category) {
    const loss = Math.round(node.cpLoss ?? 0);
    parts.push(loss !== 0 ? `${category} (−${Math.abs(loss)} cp)` : category);
  }
  const nag = shownNag(node);
  if (nag) parts.push(nag.label);
  if (node.comment) parts.push(node.comment);
  return parts.join(' — ');
}

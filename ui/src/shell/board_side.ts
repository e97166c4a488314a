// The board's side length in CSS pixels for a window of the given size.
export const NARROW_WIDTH = 920;

export function boardSide(width: number, height: number): number {
  if (width <= NARROW_WIDTH) return Math.floor(Math.min(width - 84, 680));
  return Math.floor(Math.max(300, Math.min(height - 200, width - 500, 860)));
}

// Keeps `--board-side` on the given elements in step with the window size.
export function bindBoardSide(...elements: HTMLElement[]): void {
  const apply = () => {
    const side = `${boardSide(window.innerWidth, window.innerHeight)}px`;
    for (const element of elements) element.style.setProperty('--board-side', side);
  };
  window.addEventListener('resize', apply);
  apply();
}

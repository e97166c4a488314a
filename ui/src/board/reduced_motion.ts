// Follows the system's reduced-motion preference.

export interface ReducedMotion {
  readonly reduced: boolean;
}

export function watchReducedMotion(view: Window | null, changed: (reduced: boolean) => void): ReducedMotion {
  const query = view?.matchMedia?.('(prefers-reduced-motion: reduce)');
  const state = { reduced: query?.matches ?? false };
  query?.addEventListener('change', (event) => {
    state.reduced = event.matches;
    changed(event.matches);
  });
  return state;
}

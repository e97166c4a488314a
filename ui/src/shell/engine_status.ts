import type { ViewState } from '../parts/view_state';

// Whether the core reports the engine ready; without an engine part it is not.
export function engineReady(state: ViewState): boolean {
  return state.engine?.phase === 'ready';
}

export function fullReviewRunning(state: ViewState): boolean {
  return state.fullAnalysis?.running === true;
}

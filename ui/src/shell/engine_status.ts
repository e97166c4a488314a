import type { ViewState } from '../store';

// What the page knows of the engine. Until the core sends an `engine` part the engine counts as loading.
export type EnginePhase = 'loading' | 'ready' | 'error';

export interface Thinking {
  kind: 'move' | 'review' | 'analysis';
  depth: number;
  nps: number;
  done: boolean;
}

export interface EngineStatus {
  phase: EnginePhase;
  message: string;
  build: string;
  thinking: Thinking | null;
}

export function engineStatus(state: ViewState): EngineStatus {
  const engine = state.engine;
  const phase: EnginePhase = engine && (engine.phase === 'ready' || engine.phase === 'error') ? engine.phase : 'loading';
  const thinking = engine?.thinking;
  return {
    phase,
    message: typeof engine?.message === 'string' ? engine.message : '',
    build: typeof engine?.build === 'string' ? engine.build : '',
    thinking:
      thinking && typeof thinking === 'object'
        ? {
            kind: thinking.kind,
            depth: Number(thinking.depth) || 0,
            nps: Number(thinking.nps) || 0,
            done: thinking.done === true,
          }
        : null,
  };
}

export function engineReady(state: ViewState): boolean {
  return engineStatus(state).phase === 'ready';
}

export function fullReviewRunning(state: ViewState): boolean {
  return state.fullAnalysis?.running === true;
}

// Nodes per second as the status bar shows it: "2.35 Mn/s" from a million on, else "845 kn/s".
export function formatSpeed(nps: number): string {
  if (nps >= 1_000_000) return `${(nps / 1_000_000).toFixed(2)} Mn/s`;
  return `${Math.round(nps / 1000)} kn/s`;
}

// Reading the play part's lists and ranges for the form controls, as the core sends them.

import type { PlayPart, RangeKey } from '../parts/engine_parts';
import type { Store } from '../store';
import type { Limits, SegmentOption } from './controls';

// The segmented buttons of one of the play part's lists, made anew only when the core sends a new list.
export function playChoices<List extends 'modes' | 'clockPresets'>(
  store: Store,
  list: List,
): () => ReadonlyArray<SegmentOption<PlayPart[List][number]['value']>> {
  let source: PlayPart[List] | undefined;
  let options: Array<SegmentOption<PlayPart[List][number]['value']>> = [];
  return () => {
    const choices = store.state.play?.[list];
    if (choices !== source) {
      source = choices;
      options = (choices ?? []).map((choice) => ({ value: choice.value, label: choice.label, title: choice.tooltip }));
    }
    return options;
  };
}

// The range of a setting as the core states it; none before the core sent one.
export function playRange(store: Store, key: RangeKey): () => Limits | undefined {
  return () => store.state.play?.ranges[key];
}

export function playPart(store: Store): PlayPart | undefined {
  return store.state.play;
}

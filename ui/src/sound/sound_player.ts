// Plays the event sounds by synthesis. The core decides which sound and when; the page plays each `sound` part
// that arrives with a new sequence number.

import type { Store } from '../store';
import { soundTable } from './sound_table';
import { startNoise, startTone } from './synth';

export interface SoundPlayer {
  play(name: string, volume: number): void;
}

export function createSoundPlayer(store: Store): SoundPlayer {
  let context: AudioContext | null | undefined;

  // The audio output, or null when there is none or it is not running right now. A suspended output is asked
  // to resume; sounds requested meanwhile are dropped.
  const output = (): AudioContext | null => {
    if (context === undefined) {
      try {
        context = new AudioContext();
      } catch {
        context = null;
      }
    }
    if (!context) return null;
    if (context.state === 'suspended') context.resume().catch(() => undefined);
    return context.state === 'running' ? context : null;
  };

  const play = (name: string, volume: number): void => {
    const recipe = soundTable[name];
    if (!recipe || !(volume > 0) || store.state.settings?.sound === false) return;
    try {
      const audio = output();
      if (!audio) return;
      const gain = audio.createGain();
      gain.gain.value = volume * 0.8;
      gain.connect(audio.destination);
      const now = audio.currentTime;
      if (recipe.noise) startNoise(audio, gain, now, recipe.noise);
      for (const tone of recipe.tones) startTone(audio, gain, now, tone);
    } catch {
      // A sound is never worth a failure.
    }
  };

  // Every sound the frame brought is played, in turn.
  let lastSequence: number | undefined;
  store.on('*', (frame) => {
    for (const { event, value } of frame.arrivals('sound')) {
      if (event === 'snapshot') {
        lastSequence = value?.sequence;
        continue;
      }
      if (!value || value.sequence === lastSequence) continue;
      lastSequence = value.sequence;
      play(value.name, value.volume);
    }
  });

  return { play };
}

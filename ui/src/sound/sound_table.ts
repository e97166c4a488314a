// The synthesised event sounds. Times in seconds from the moment of the call, frequencies in Hz.

export interface NoiseBurst {
  duration: number;
  cutoff: number;
  gain: number;
}

export interface Tone {
  start: number;
  duration: number;
  from: number;
  to: number;
  wave: OscillatorType;
  peak: number;
}

export interface SoundRecipe {
  noise?: NoiseBurst;
  tones: Tone[];
}

const endTone = (start: number, pitch: number): Tone => ({
  start,
  duration: 0.5,
  from: pitch,
  to: pitch,
  wave: 'triangle',
  peak: 0.35,
});

export const soundTable: Readonly<Record<string, SoundRecipe>> = {
  move: {
    noise: { duration: 0.05, cutoff: 1400, gain: 0.6 },
    tones: [{ start: 0, duration: 0.08, from: 220, to: 110, wave: 'triangle', peak: 0.5 }],
  },
  capture: {
    noise: { duration: 0.11, cutoff: 3200, gain: 1 },
    tones: [{ start: 0, duration: 0.14, from: 170, to: 70, wave: 'sine', peak: 0.8 }],
  },
  check: {
    noise: { duration: 0.05, cutoff: 1800, gain: 0.5 },
    tones: [
      { start: 0, duration: 0.09, from: 660, to: 660, wave: 'square', peak: 0.18 },
      { start: 0.09, duration: 0.12, from: 880, to: 880, wave: 'square', peak: 0.18 },
    ],
  },
  end: { tones: [endTone(0, 523.25), endTone(0.16, 392), endTone(0.32, 329.63), endTone(0.48, 261.63)] },
  start: { tones: [{ start: 0, duration: 0.12, from: 440, to: 523.25, wave: 'sine', peak: 0.4 }] },
  error: { tones: [{ start: 0, duration: 0.18, from: 140, to: 110, wave: 'sawtooth', peak: 0.25 }] },
};

// Sample i of n of a noise burst: a uniform value in [-1, 1) fading out quadratically.
export function noiseSample(random: number, index: number, length: number): number {
  return (random * 2 - 1) * (1 - index / length) ** 2;
}

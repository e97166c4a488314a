// The two building blocks of every sound, started at a time on the audio clock into the sound's output gain.

import { noiseSample, type NoiseBurst, type Tone } from './sound_table';

export function startTone(context: BaseAudioContext, output: AudioNode, at: number, tone: Tone): void {
  const start = at + tone.start;
  const end = start + tone.duration;
  const oscillator = context.createOscillator();
  oscillator.type = tone.wave;
  oscillator.frequency.setValueAtTime(Math.max(1, tone.from), start);
  oscillator.frequency.exponentialRampToValueAtTime(Math.max(1, tone.to), end);
  const level = context.createGain();
  level.gain.setValueAtTime(tone.peak, start);
  level.gain.exponentialRampToValueAtTime(0.0001, end);
  oscillator.connect(level);
  level.connect(output);
  oscillator.start(start);
  oscillator.stop(end + 0.02);
}

export function startNoise(context: BaseAudioContext, output: AudioNode, at: number, burst: NoiseBurst): void {
  const length = Math.max(1, Math.floor(context.sampleRate * burst.duration));
  const buffer = context.createBuffer(1, length, context.sampleRate);
  const samples = buffer.getChannelData(0);
  for (let i = 0; i < length; i++) samples[i] = noiseSample(Math.random(), i, length);
  const source = context.createBufferSource();
  source.buffer = buffer;
  const filter = context.createBiquadFilter();
  filter.type = 'lowpass';
  filter.frequency.value = burst.cutoff;
  const level = context.createGain();
  level.gain.value = burst.gain;
  source.connect(filter);
  filter.connect(level);
  level.connect(output);
  source.start(at);
}

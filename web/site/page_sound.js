// SPDX-License-Identifier: MIT
// Sound: the speaker as a square wave.
let audio = null;
let oscillator = null;
let gain = null;

function unlockSound() {
  const AudioContext = window.AudioContext || window.webkitAudioContext;
  if (!AudioContext) return;
  try {
    if (!audio) {
      audio = new AudioContext();
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      gain = audio.createGain();
      gain.gain.value = 0;
      oscillator.connect(gain).connect(audio.destination);
      oscillator.start();
    }
    if (audio.state === 'suspended') audio.resume();
    // Silent until the first tone: a running context costs CPU even silent.
    audio.suspend();
  } catch (error) {
    audio = null;
  }
}

// The context runs only while the speaker sounds.
function tone(hertz) {
  if (state.tones.length < 100) state.tones.push(hertz);
  if (!audio) return;
  const now = audio.currentTime;
  if (hertz > 0 && hertz * 2 < audio.sampleRate) {
    oscillator.frequency.setValueAtTime(hertz, now);
    gain.gain.setValueAtTime(0.08, now);
    audio.resume().catch(() => {});
  } else {
    gain.gain.setValueAtTime(0, now);
    audio.suspend().catch(() => {});
  }
}

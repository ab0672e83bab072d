/* A short beep made by the browser itself (no sound file): the code readers
 * play it when they read a code. ov_beep(milliseconds, frequency, volume). */
(() => {
  let audio = null;
  window.ov_beep = (milliseconds = 150, frequency = 1046, volume = 0.25) => {
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = audio || new Context();
      if (audio.state === 'suspended') audio.resume().catch(() => {});
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = frequency;
      const now = audio.currentTime;
      const end = now + milliseconds / 1000;
      gain.gain.setValueAtTime(volume, now);
      gain.gain.exponentialRampToValueAtTime(0.001, end);
      tone.connect(gain).connect(audio.destination);
      tone.start(now);
      tone.stop(end);
    } catch (err) {
      console.warn('ov_beep:', err);
    }
  };
})();

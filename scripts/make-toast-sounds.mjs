// Makes the sounds a toast plays: one short synthetic chime per toast type,
// files/js/toasty/dist/sounds/<type>/1.mp3, the path the toast script asks
// for. The tones are computed here and encoded by Debian's lame, so no
// recorded sound is needed. The build runs it; a second run finds the files
// newer than this script and does nothing.
// node scripts/make-toast-sounds.mjs [files folder]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const script = fileURLToPath(import.meta.url);
const files = process.argv[2] ?? join(dirname(script), '..', 'files');
const sounds = join(files, 'js', 'toasty', 'dist', 'sounds');
const RATE = 22050;

// Each type's notes: [frequency in Hz, length in seconds]. Rising for
// success, one soft note for info, two equal notes for a warning, falling
// and low for an error, so they can be told apart without looking.
const CHIMES = {
  success: [[784, 0.12], [1047, 0.22]],
  info: [[880, 0.25]],
  warning: [[659, 0.14], [0, 0.06], [659, 0.14]],
  error: [[392, 0.16], [262, 0.28]],
};

// 16-bit little-endian mono samples of the notes, each with a quick attack
// and a decay so it neither clicks nor drones.
function samples(notes) {
  const total = notes.reduce((n, [, seconds]) => n + Math.round(seconds * RATE), 0);
  const pcm = Buffer.alloc(total * 2);
  let at = 0;
  for (const [frequency, seconds] of notes) {
    const count = Math.round(seconds * RATE);
    for (let i = 0; i < count; ++i) {
      const t = i / RATE;
      const envelope = Math.min(1, t / 0.008) * Math.exp(-t * 9);
      const wave = Math.sin(2 * Math.PI * frequency * t) + 0.3 * Math.sin(4 * Math.PI * frequency * t);
      const value = frequency ? Math.round(0.45 * 32767 * envelope * wave / 1.3) : 0;
      pcm.writeInt16LE(value, (at + i) * 2);
    }
    at += count;
  }
  return pcm;
}

// The samples as a WAV file, which lame reads by its header.
function wav(pcm) {
  const head = Buffer.alloc(44);
  head.write('RIFF', 0);
  head.writeUInt32LE(36 + pcm.length, 4);
  head.write('WAVEfmt ', 8);
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20); // PCM
  head.writeUInt16LE(1, 22); // mono
  head.writeUInt32LE(RATE, 24);
  head.writeUInt32LE(RATE * 2, 28);
  head.writeUInt16LE(2, 32);
  head.writeUInt16LE(16, 34);
  head.write('data', 36);
  head.writeUInt32LE(pcm.length, 40);
  return Buffer.concat([head, pcm]);
}

const madeAt = statSync(script).mtimeMs;
for (const [type, notes] of Object.entries(CHIMES)) {
  const target = join(sounds, type, '1.mp3');
  if (existsSync(target) && statSync(target).mtimeMs >= madeAt) continue;
  mkdirSync(dirname(target), { recursive: true });
  // Written aside and renamed: a server serving the folder never sees half a file.
  const partial = target + '.part';
  const source = target + '.wav';
  writeFileSync(source, wav(samples(notes)));
  try {
    execFileSync('lame', ['--quiet', '-m', 'm', '-b', '48', source, partial]);
  } finally {
    rmSync(source, { force: true });
  }
  renameSync(partial, target);
}

// Draws the pictures, the slides, the PDF and the short video that the
// demonstration screens show, with Debian's Chromium (canvas drawing, a
// MediaRecorder for the WebM, the page's PDF printer). Everything is our
// own drawing; the results are committed under files/, so this runs only
// when they are to change: node scripts/make-demo-media.mjs
import { mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { chromium } = createRequire(join(root, 'web', 'package.json'))('playwright-core');
const files = join(root, 'files');

// Drawing routines run in the page: each returns a data URL.
const painters = `
const canvasOf = (w, h) => { const c = document.createElement('canvas'); c.width = w; c.height = h; return c; };
function sky(g, w, h, top, bottom) {
  const grad = g.createLinearGradient(0, 0, 0, h); grad.addColorStop(0, top); grad.addColorStop(1, bottom);
  g.fillStyle = grad; g.fillRect(0, 0, w, h);
}
function hills(g, w, h, colour, base, amp, phase) {
  g.fillStyle = colour; g.beginPath(); g.moveTo(0, h);
  for (let x = 0; x <= w; x += 8) g.lineTo(x, base + Math.sin(x / w * 6 + phase) * amp + Math.sin(x / w * 17 + phase) * amp / 4);
  g.lineTo(w, h); g.closePath(); g.fill();
}
function landscape(w, h, hue) {
  const c = canvasOf(w, h), g = c.getContext('2d');
  sky(g, w, h, 'hsl(' + hue + ',70%,70%)', 'hsl(' + (hue + 30) + ',60%,92%)');
  g.fillStyle = 'rgba(255,240,180,0.95)'; g.beginPath(); g.arc(w * 0.78, h * 0.22, h * 0.09, 0, 7); g.fill();
  hills(g, w, h, 'hsl(' + (hue - 90) + ',35%,45%)', h * 0.55, h * 0.08, 1);
  hills(g, w, h, 'hsl(' + (hue - 80) + ',45%,35%)', h * 0.68, h * 0.06, 3);
  hills(g, w, h, 'hsl(' + (hue - 70) + ',50%,25%)', h * 0.82, h * 0.04, 5);
  return c;
}
function slide(w, h, hue, title, text) {
  const c = landscape(w, h, hue), g = c.getContext('2d');
  g.fillStyle = 'rgba(0,0,0,0.35)'; g.fillRect(0, h * 0.36, w, h * 0.28);
  g.fillStyle = '#fff'; g.textAlign = 'center';
  g.font = 'bold ' + Math.round(h * 0.1) + 'px DejaVu Sans'; g.fillText(title, w / 2, h * 0.5);
  g.font = Math.round(h * 0.05) + 'px DejaVu Sans'; g.fillText(text, w / 2, h * 0.59);
  return c;
}
function avatar(size, skin, shirt, hair) {
  const c = canvasOf(size, size), g = c.getContext('2d');
  g.fillStyle = '#e9eef3'; g.beginPath(); g.arc(size / 2, size / 2, size / 2, 0, 7); g.fill();
  g.save(); g.beginPath(); g.arc(size / 2, size / 2, size / 2, 0, 7); g.clip();
  g.fillStyle = shirt; g.beginPath(); g.ellipse(size / 2, size * 1.02, size * 0.42, size * 0.36, 0, 0, 7); g.fill();
  g.restore();
  g.fillStyle = skin; g.beginPath(); g.arc(size / 2, size * 0.42, size * 0.2, 0, 7); g.fill();
  g.fillStyle = hair; g.beginPath(); g.arc(size / 2, size * 0.36, size * 0.2, Math.PI, 0); g.fill();
  return c;
}
function car(colour) {
  const c = canvasOf(57, 130), g = c.getContext('2d');
  g.fillStyle = '#111'; for (const [x, y] of [[2, 20], [45, 20], [2, 92], [45, 92]]) g.fillRect(x, y, 10, 24);
  g.fillStyle = colour; g.beginPath(); g.roundRect(8, 4, 41, 122, 14); g.fill();
  g.fillStyle = 'rgba(20,30,50,0.85)'; g.beginPath(); g.roundRect(14, 34, 29, 22, 5); g.fill();
  g.beginPath(); g.roundRect(14, 86, 29, 16, 5); g.fill();
  g.fillStyle = '#fff'; g.fillRect(26, 6, 5, 118);
  return c;
}
function light(colour) {
  const c = canvasOf(52, 52), g = c.getContext('2d');
  g.fillStyle = '#222'; g.beginPath(); g.roundRect(0, 0, 52, 52, 10); g.fill();
  const grad = g.createRadialGradient(22, 20, 4, 26, 26, 22); grad.addColorStop(0, '#fff'); grad.addColorStop(0.3, colour); grad.addColorStop(1, '#000');
  g.fillStyle = grad; g.beginPath(); g.arc(26, 26, 20, 0, 7); g.fill();
  return c;
}
function track() {
  const w = 893, h = 650, c = canvasOf(w, h), g = c.getContext('2d');
  g.fillStyle = '#2f7d32'; g.fillRect(0, 0, w, h);
  g.fillStyle = '#555'; g.fillRect(170, 0, 330, h);
  g.strokeStyle = '#fff'; g.lineWidth = 4; g.setLineDash([30, 24]);
  for (const x of [270, 365]) { g.beginPath(); g.moveTo(x, 0); g.lineTo(x, h); g.stroke(); }
  g.setLineDash([]);
  for (let i = 0; i < 11; i++) for (let j = 0; j < 2; j++) {
    g.fillStyle = (i + j) % 2 ? '#000' : '#fff'; g.fillRect(170 + i * 30, 30 + j * 15, 30, 15);
  }
  g.fillStyle = '#c62828'; for (let y = 0; y < h; y += 40) { g.fillRect(160, y, 10, 20); g.fillRect(500, y + 20, 10, 20); }
  g.fillStyle = '#fff'; g.font = 'bold 40px DejaVu Sans'; g.fillText('OV RACING', 560, 120);
  return c;
}
function fish(hue, stripes, w = 300, h = 180) {
  const c = canvasOf(w, h), g = c.getContext('2d');
  sky(g, w, h, '#0b4f7c', '#2a9fd6');
  g.fillStyle = 'hsl(' + hue + ',75%,55%)';
  g.beginPath(); g.ellipse(w * 0.45, h / 2, w * 0.3, h * 0.26, 0, 0, 7); g.fill();
  g.beginPath(); g.moveTo(w * 0.72, h / 2); g.lineTo(w * 0.92, h * 0.25); g.lineTo(w * 0.92, h * 0.75); g.closePath(); g.fill();
  g.fillStyle = 'hsl(' + (hue + 40) + ',80%,35%)';
  for (let i = 0; i < stripes; i++) g.fillRect(w * (0.3 + i * 0.08), h * 0.3, w * 0.025, h * 0.4);
  g.fillStyle = '#fff'; g.beginPath(); g.arc(w * 0.26, h * 0.44, 9, 0, 7); g.fill();
  g.fillStyle = '#000'; g.beginPath(); g.arc(w * 0.255, h * 0.44, 4, 0, 7); g.fill();
  return c;
}
`;

const jobs = [
  ['images/nature/1.jpg', 'landscape(800, 500, 200)', 'image/jpeg'],
  ['images/slides/1.jpg', 'slide(1024, 394, 200, "Orventa", "Record keeping made simple")', 'image/jpeg'],
  ['images/slides/2.jpg', 'slide(1024, 394, 260, "Do More", "Screens, reports and dashboards")', 'image/jpeg'],
  ['images/slides/3.jpg', 'slide(1024, 394, 20, "Better and Fast", "On every device")', 'image/jpeg'],
  ['images/avatar_12.png', 'avatar(128, "#f1c27d", "#1e88e5", "#4e342e")', 'image/png'],
  ['images/avatar_8.png', 'avatar(128, "#c68642", "#43a047", "#212121")', 'image/png'],
  ['images/racing/track.png', 'track()', 'image/png'],
  ['images/racing/car_yellow.png', 'car("#fdd835")', 'image/png'],
  ['images/racing/car_blue.png', 'car("#1e88e5")', 'image/png'],
  ['images/racing/car_red.png', 'car("#e53935")', 'image/png'],
  ['images/racing/light_red_off.png', 'light("#e53935")', 'image/png'],
  ['images/racing/light_yellow_off.png', 'light("#fdd835")', 'image/png'],
  ['images/racing/light_green_off.png', 'light("#43a047")', 'image/png'],
];
const fishes = [[45, 3], [5, 0], [280, 4], [55, 2], [200, 0], [15, 5], [210, 1], [240, 0], [120, 3], [30, 2]];
fishes.forEach(([hue, stripes], i) => jobs.push([`images/fish/${i + 1}.jpg`, `fish(${hue}, ${stripes})`, 'image/jpeg']));

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage();
await page.setContent('<html><body></body></html>');
await page.addScriptTag({ content: painters });
for (const [name, call, type] of jobs) {
  const url = await page.evaluate(([c, t]) => eval(c).toDataURL(t, 0.82), [call, type]);
  mkdirSync(dirname(join(files, name)), { recursive: true });
  writeFileSync(join(files, name), Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  console.log(name);
}

// Clouds drifting over a sky: four seconds of VP8 at 320x180.
const webm = await page.evaluate(async () => {
  const c = canvasOf(320, 180), g = c.getContext('2d');
  const recorder = new MediaRecorder(c.captureStream(25), { mimeType: 'video/webm;codecs=vp8', videoBitsPerSecond: 250000 });
  const parts = [];
  recorder.ondataavailable = (e) => parts.push(e.data);
  const done = new Promise((resolve) => (recorder.onstop = resolve));
  recorder.start();
  const start = performance.now();
  await new Promise((resolve) => {
    const frame = () => {
      const t = (performance.now() - start) / 1000;
      sky(g, 320, 180, '#4a90d9', '#cfe8ff');
      g.fillStyle = 'rgba(255,255,255,0.9)';
      for (let i = 0; i < 5; i++) {
        const x = ((i * 90 + t * (14 + i * 4)) % 420) - 60, y = 30 + (i * 37) % 110;
        for (const [dx, dy, r] of [[0, 0, 18], [18, -8, 22], [40, 0, 17], [20, 6, 18]]) { g.beginPath(); g.arc(x + dx, y + dy, r, 0, 7); g.fill(); }
      }
      if (t < 4) requestAnimationFrame(frame); else resolve();
    };
    frame();
  });
  recorder.stop();
  await done;
  const bytes = new Uint8Array(await new Blob(parts).arrayBuffer());
  let text = ''; for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text);
});
mkdirSync(join(files, 'videos'), { recursive: true });
writeFileSync(join(files, 'videos', 'clouds.webm'), Buffer.from(webm, 'base64'));
console.log('videos/clouds.webm');

// A one-page PDF for the extras' viewer.
await page.setContent(`<html><body style="font-family:DejaVu Sans;margin:40px">
  <h1 style="color:#1e88e5">Orventa</h1><h2>Do More. Better and Fast!</h2>
  <p>This document is shown by the <b>pdf:</b> directive of a block.</p>
  <ul><li>Record screens</li><li>Reports</li><li>Dashboards</li><li>Demonstrations</li></ul></body></html>`);
writeFileSync(join(files, 'images', 'orventa-demo.pdf'), await page.pdf({ format: 'A5' }));
console.log('images/orventa-demo.pdf');
await browser.close();

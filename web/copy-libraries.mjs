// Copies the browser libraries from node_modules, and our browser runtime from
// runtime/, into the files folder, where the server serves them. The copies are build output (git ignores them);
// versions are pinned by package-lock.json.
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = dirname(fileURLToPath(import.meta.url));
const modules = join(web, 'node_modules');
const files = process.argv[2] ?? join(web, '..', 'files');

// [source below node_modules, target below the files folder]
const copies = [
  ['bootstrap/dist/css', 'bootstrap-4.6.0/css'],
  ['bootstrap/dist/js', 'bootstrap-4.6.0/js'],
  ['jquery/dist/jquery.min.js', 'vendor/jquery/jquery.min.js'],
  ['inputmask/dist/jquery.inputmask.min.js', 'vendor/inputmask/jquery.inputmask.min.js'],
  ['inputmask/dist/inputmask.min.js', 'vendor/inputmask/inputmask.min.js'],
  ['@fortawesome/fontawesome-free/css', 'vendor/fontawesome/css'],
  ['@fortawesome/fontawesome-free/webfonts', 'vendor/fontawesome/webfonts'],
  ['flag-icon-css/css', 'vendor/flag-icon-css/css'],
  ['flag-icon-css/flags', 'vendor/flag-icon-css/flags'],
  ['chart.js/dist', 'vendor/chart.js'],
  ['apexcharts/dist/apexcharts.min.js', 'vendor/apexcharts/apexcharts.min.js'],
  ['apexcharts/dist/apexcharts.css', 'vendor/apexcharts/apexcharts.css'],
  ['gsap/dist', 'vendor/gsap'],
  ['raphael/raphael.min.js', 'vendor/raphael/raphael.min.js'],
  ['justgage/dist', 'vendor/justgage'],
  ['sweetalert2/dist/sweetalert2.all.min.js', 'vendor/sweetalert2/sweetalert2.all.min.js'],
  ['sweetalert2/dist/sweetalert2.min.css', 'vendor/sweetalert2/sweetalert2.min.css'],
  ['jsqr/dist/jsQR.js', 'vendor/jsqr/jsQR.js'],
  ['@zxing/library/umd/index.min.js', 'vendor/zxing/zxing.min.js'],
];

if (!existsSync(modules)) {
  console.error('copy-libraries: run "npm ci" in web/ first');
  process.exit(1);
}
// The runtime is ours: copied every time, it is small.
mkdirSync(join(files, 'js'), { recursive: true });
for (const name of readdirSync(join(web, 'runtime'))) {
  if (/^ov-.*\.(js|css)$/.test(name)) cpSync(join(web, 'runtime', name), join(files, 'js', name));
}
// The camera pages' scripts keep the folder their pages load them from.
cpSync(join(web, 'runtime', 'ov_webcam'), join(files, 'js', 'ov_webcam'), { recursive: true });

// Skip the copy when the libraries in place come from the same lock file.
const lock = readFileSync(join(web, 'package-lock.json'), 'utf8');
const stampFile = join(files, 'vendor', '.package-lock.json');
if (existsSync(stampFile) && readFileSync(stampFile, 'utf8') === lock &&
    existsSync(join(files, 'bootstrap-4.6.0'))) {
  process.exit(0);
}
rmSync(join(files, 'vendor'), { recursive: true, force: true });
rmSync(join(files, 'bootstrap-4.6.0'), { recursive: true, force: true });
for (const [from, to] of copies) {
  const source = join(modules, from);
  if (!existsSync(source)) {
    console.error(`copy-libraries: missing ${from}`);
    process.exit(1);
  }
  mkdirSync(dirname(join(files, to)), { recursive: true });
  cpSync(source, join(files, to), { recursive: true });
}
writeFileSync(stampFile, lock);
console.log(`copy-libraries: ${copies.length} libraries in ${files}`);

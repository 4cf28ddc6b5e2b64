// SPDX-License-Identifier: MIT
// The bar of controls and the settings it keeps in localStorage: full screen, sound on or off,
// the volume, the scale, English captions, and a screenshot of the picture.

import { fullscreenAvailable, toggleFullscreen } from './fullscreen.js';

export { toggleFullscreen };

const $ = (id) => document.getElementById(id);

export const settings = { volume: 100, muted: false, scale: 'fit', captions: false };
try {
  Object.assign(settings, JSON.parse(localStorage.getItem('boltramixen') || '{}'));
} catch (e) { /* unreadable or no storage: the defaults */ }
function save() {
  try { localStorage.setItem('boltramixen', JSON.stringify(settings)); } catch (e) { /* none */ }
}

export const soundLevel = () => (settings.muted ? 0 : settings.volume / 100);

// Downloads blob as boltramixen-YYYYMMDD-HHMMSS.extension, named by the local time.
export function download(blob, extension) {
  const d = new Date(), p = (n) => String(n).padStart(2, '0');
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = `boltramixen-${d.getFullYear()}${p(d.getMonth() + 1)}${p(d.getDate())}-` +
               `${p(d.getHours())}${p(d.getMinutes())}${p(d.getSeconds())}.${extension}`;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// Wires the bar: sound changes go to setLevel, scale changes to layout, the captions' toggle
// to captions(on); the screenshot is of the source canvas, the picture pixel for pixel.
export function setUpBar({ setLevel, layout, source, captions }) {
  const mute = $('mute'), volume = $('volume'), scale = $('scale'), english = $('english');
  const show = () => {
    mute.textContent = settings.muted ? 'Sound off' : 'Sound on';
    english.setAttribute('aria-pressed', String(settings.captions));
    volume.value = settings.volume;
    scale.value = settings.scale;
    setLevel(soundLevel());
  };
  mute.addEventListener('click', () => { settings.muted = !settings.muted; save(); show(); });
  // More opens and closes the rare controls (on a narrow screen); using one closes them.
  const bar = $('bar'), more = $('more');
  const open = (on) => {
    bar.classList.toggle('open', on);
    more.setAttribute('aria-expanded', String(on));
  };
  more.addEventListener('click', () => open(!bar.classList.contains('open')));
  for (const c of document.querySelectorAll('#rare button')) c.addEventListener('click', () => open(false));
  $('scale').addEventListener('change', () => open(false));
  volume.addEventListener('input', () => {
    settings.volume = Math.max(0, Math.min(100, Number(volume.value)));
    save();
    show();
  });
  scale.addEventListener('change', () => {
    settings.scale = scale.value === 'integer' ? 'integer' : 'fit';
    save();
    layout();
  });
  english.addEventListener('click', () => {
    settings.captions = !settings.captions;
    save();
    show();
    captions(settings.captions);
  });
  $('fullscreen').hidden = !fullscreenAvailable;
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('screenshot').addEventListener('click', () => source.toBlob((b) => download(b, 'png'), 'image/png'));
  // Used with the mouse, a control gives the focus back to the picture, which takes the keys.
  const picture = $('screen');
  for (const b of document.querySelectorAll('#bar button, #bar select, #bar input')) {
    b.addEventListener('mouseup', () => picture.focus());
    b.addEventListener('change', () => { if (b.matches(':hover')) picture.focus(); });
  }
  show();
  captions(settings.captions);
}

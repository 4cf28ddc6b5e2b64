// SPDX-License-Identifier: MIT
// The picture: the program's 640x480 frames on a canvas, placed where the wasm's placement
// (the desktop's, sharp_scale.hpp) puts them in the area the bar, the keypad and the caption
// strip leave, in device pixels, and drawn sharp.

export const WIDTH = 640, HEIGHT = 480;
// The caption strip: under the picture, room for the lines of the title and a menu below it
// (STRIP_LINE px each, as the page's style has them); beside it, a column this wide.
export const STRIP_LINES = 9, STRIP_LINE = 18, STRIP_PAD = 2;
const STRIP_COLUMN_MIN = 220, STRIP_COLUMN_MAX = 360;
const $ = (id) => document.getElementById(id);

export class View {
  constructor() {
    this.source = document.createElement('canvas');  // the picture, pixel for pixel
    this.source.width = WIDTH;
    this.source.height = HEIGHT;
    this.sourceContext = this.source.getContext('2d');
    this.image = this.sourceContext.createImageData(WIDTH, HEIGHT);
    this.image32 = new Uint32Array(this.image.data.buffer);
    this.screen = $('screen');
    this.screenContext = this.screen.getContext('2d');
    this.sharp = document.createElement('canvas');  // the whole-multiple step of a sharp fit
    this.hasPicture = false;
    this.place = null;  // (width, height, integer) => [x, y, width, height], from the wasm
    this.onFirstPicture = null;
  }

  // A frame: two pixels to a byte, the even one in the low half, and 16 colours as RGB.
  present(pixels, palette) {
    const colours = new Uint32Array(16);
    for (let i = 0; i < 16; ++i) {
      const r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
      colours[i] = (0xFF000000 | (b << 16) | (g << 8) | r) >>> 0;  // RGBA in little-endian
    }
    for (let i = 0; i < (WIDTH * HEIGHT) / 2; ++i) {
      const pair = pixels[i];
      this.image32[2 * i] = colours[pair & 15];
      this.image32[2 * i + 1] = colours[pair >> 4];
    }
    this.sourceContext.putImageData(this.image, 0, 0);
    if (!this.hasPicture && this.onFirstPicture) this.onFirstPicture();
    this.hasPicture = true;
    this.redraw();
  }

  picture() { return this.sourceContext.getImageData(0, 0, WIDTH, HEIGHT); }

  // Fills the screen canvas: whole multiples where the area allows, else nearest up to the
  // next whole multiple and smoothly down to the fit; below 640x480 smoothly down.
  redraw() {
    const w = this.screen.width, h = this.screen.height, c = this.screenContext;
    c.fillStyle = '#000';
    c.fillRect(0, 0, w, h);
    if (!this.hasPicture) return;
    if (w % WIDTH === 0 && h === (w / WIDTH) * HEIGHT) {
      c.imageSmoothingEnabled = false;
      c.drawImage(this.source, 0, 0, w, h);
      return;
    }
    let from = this.source;
    if (w >= WIDTH) {
      const k = Math.ceil(Math.max(w / WIDTH, h / HEIGHT));
      if (this.sharp.width !== WIDTH * k) {
        this.sharp.width = WIDTH * k;
        this.sharp.height = HEIGHT * k;
      }
      const s = this.sharp.getContext('2d');
      s.imageSmoothingEnabled = false;
      s.drawImage(this.source, 0, 0, this.sharp.width, this.sharp.height);
      from = this.sharp;
    }
    // Medium, not high: WebKit's high filter spreads each pixel into its neighbours' blocks.
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = 'medium';
    c.drawImage(from, 0, 0, w, h);
  }

  // Lays the page out: the bar (unless bar is false, and hidden in full screen), the keypad
  // when wanted (below the picture when upright, beside it when sideways), the caption strip
  // when shown, and the picture in what is left. Upright with the keypad, the picture sits at
  // the top, where the thumbs are not, the captions right below it and the keypad below them.
  // The strip takes its room before the picture is placed, so that it never scrolls: a column
  // beside the picture where the area is wide enough for one, else STRIP_LINES lines under it.
  layout({ keypad: keypadWanted, integer, bar: barWanted = true }) {
    const dpr = window.devicePixelRatio || 1;
    const vw = window.innerWidth, vh = window.innerHeight;
    const bar = $('bar'), keypad = $('keypad'), strip = $('captions');
    const full = !!document.fullscreenElement;
    bar.hidden = full || !barWanted;
    keypad.hidden = !keypadWanted;
    let areaW = vw, areaH = vh - (full ? 0 : bar.offsetHeight);
    const upright = vw < vh;
    let keypadH = 0;
    if (keypadWanted) {
      if (upright) {
        keypadH = Math.min(Math.round(areaH * 0.45), Math.round(vw * 0.8));
        Object.assign(keypad.style, { left: '0px', width: vw + 'px', height: keypadH + 'px' });
        areaH -= keypadH;
      } else {
        const kw = Math.min(Math.round(vw * 0.38), Math.round(areaH * 1.1));
        Object.assign(keypad.style, { left: (vw - kw) + 'px', top: '0px', width: kw + 'px',
                                      height: areaH + 'px' });
        areaW -= kw;
      }
    }
    // Beside: what a picture of the area's full height leaves at its side, when that is a
    // column wide enough to read.
    const column = Math.min(STRIP_COLUMN_MAX, Math.floor(areaW - (areaH * WIDTH) / HEIGHT));
    const beside = !strip.hidden && column >= STRIP_COLUMN_MIN;
    const stripH = strip.hidden || beside ? 0 : STRIP_LINES * STRIP_LINE + 2 * STRIP_PAD;
    strip.classList.toggle('beside', beside);
    if (beside) areaW -= column;
    areaH -= stripH;
    // The area in whole device pixels; the placement is the wasm's, in device pixels too.
    const dw = Math.floor(areaW * dpr), dh = Math.floor(Math.max(0, areaH) * dpr);
    const [x, y, pw, ph] = this.place ? this.place(dw, dh, integer) : [0, 0, dw, dh];
    // Upright with the keypad, the picture at the top and the rest right below it.
    const top = keypadWanted && upright ? 0 : y;
    if (keypadWanted && upright) keypad.style.top = (top + ph) / dpr + stripH + 'px';
    if (this.screen.width !== pw || this.screen.height !== ph) {
      this.screen.width = pw;
      this.screen.height = ph;
    }
    const css = { left: x / dpr + 'px', top: top / dpr + 'px', width: pw / dpr + 'px',
                  height: ph / dpr + 'px' };
    Object.assign(this.screen.style, css);
    for (const id of ['start', 'end']) Object.assign($(id).style, css);
    Object.assign($('over').style, { left: css.left, top: css.top, width: css.width });
    if (beside) {
      Object.assign(strip.style, { left: (x + pw) / dpr + 'px', width: column + 'px', top: css.top,
                                   height: css.height });
    } else {
      Object.assign(strip.style, { left: '0px', width: areaW + 'px', top: (top + ph) / dpr + 'px',
                                   height: stripH + 'px' });
    }
    this.redraw();
  }
}

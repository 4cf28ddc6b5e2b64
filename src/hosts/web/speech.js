// SPDX-License-Identifier: MIT
// What the screen says, as the program tells it: a visually hidden live region that a screen
// reader reads as each text is drawn (in Hungarian, or in English with the captions on), and
// the caption strip beside or under the picture, the English of the texts on screen, a line each.

const $ = (id) => document.getElementById(id);

export class Speech {
  constructor() {
    this.region = $('speech');
    this.strip = $('captions');
    this.lines = [];        // the screen's lines of text, by the program's numbers
    this.english = null;    // text => its English, while the captions are on
  }

  // A new screen: nothing said yet.
  cleared() {
    this.region.replaceChildren();
    this.lines = [];
    this.showStrip();
  }

  // Line number line of the screen now reads text (a new line when there is none yet).
  text(line, text) {
    if (this.lines[line]) this.put(this.lines[line], text);
    else this.lines[line] = this.said(text);
  }

  // A line said once: a typed line at its Enter, the console's last line.
  said(text) {
    const node = document.createElement('p');
    this.region.append(node);
    this.put(node, text);
    return node;
  }

  put(node, text) {
    node.dataset.text = text;
    node.textContent = this.english ? this.english(text) : text;
    this.showStrip();
  }

  // english: the captions on (text => its English), or null for off.
  setEnglish(english) {
    this.english = english;
    this.region.lang = english ? 'en' : 'hu';
    this.strip.hidden = !english;
    for (const node of this.region.children) this.put(node, node.dataset.text);
    this.showStrip();
  }

  showStrip() {
    if (!this.english) return;
    // A paragraph a line; more than the strip holds, the latest stay in view (it never scrolls).
    // A line captioned empty is part of a sentence an earlier line says whole.
    const said = [...this.region.children].filter((n) => n.textContent !== '');
    this.strip.replaceChildren(...said.map((n) => {
      const line = document.createElement('p');
      line.textContent = n.textContent;
      return line;
    }));
  }
}

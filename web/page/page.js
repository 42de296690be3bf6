// The page around the game: the canvas, the menu bar, the keyboard, focus, recording and
// replays. The game itself runs in velkor2.js; this script talks to it through Module.
'use strict';

const WIDTH = 592;
const HEIGHT = 660;
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', {alpha: false});
const menubar = document.getElementById('menubar');
const statusLine = document.getElementById('status');

// Virtual-key codes as the desktop window gives them. Keypad keys follow Num Lock through
// event.key; letters and digits follow the keyboard layout; the rest go by physical key.
const KEYPAD = {
  '0': 0x60, '1': 0x61, '2': 0x62, '3': 0x63, '4': 0x64, '5': 0x65, '6': 0x66, '7': 0x67,
  '8': 0x68, '9': 0x69, '*': 0x6A, '+': 0x6B, ',': 0x6C, '-': 0x6D, '.': 0x6E, '/': 0x6F,
  Enter: 0x0D, Insert: 0x2D, End: 0x23, ArrowDown: 0x28, PageDown: 0x22, ArrowLeft: 0x25,
  Clear: 0x0C, ArrowRight: 0x27, Home: 0x24, ArrowUp: 0x26, PageUp: 0x21, Delete: 0x2E,
};
const KEYS = {
  Backspace: 0x08, Tab: 0x09, Enter: 0x0D, ShiftLeft: 0x10, ShiftRight: 0x10,
  ControlLeft: 0x11, ControlRight: 0x11, Pause: 0x13, CapsLock: 0x14, NonConvert: 0x1D,
  Convert: 0x1C, Escape: 0x1B, Space: 0x20, PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24,
  ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, PrintScreen: 0x2C,
  Insert: 0x2D, Delete: 0x2E, Help: 0x2F, MetaLeft: 0x5B, MetaRight: 0x5C, ContextMenu: 0x5D,
  NumLock: 0x90, ScrollLock: 0x91, Semicolon: 0xBA, Equal: 0xBB, Comma: 0xBC, Minus: 0xBD,
  Period: 0xBE, Slash: 0xBF, Backquote: 0xC0, BracketLeft: 0xDB, Backslash: 0xDC,
  IntlYen: 0xDC, BracketRight: 0xDD, Quote: 0xDE,
};

function virtualKey(event) {
  if (event.code.startsWith('Numpad')) return KEYPAD[event.key] || 0;
  const key = event.key.length === 1 ? event.key.toUpperCase() : '';
  if (key >= 'A' && key <= 'Z' || key >= '0' && key <= '9') return key.charCodeAt(0);
  let match = /^Key([A-Z])$|^Digit([0-9])$/.exec(event.code);
  if (match) return (match[1] || match[2]).charCodeAt(0);
  match = /^F([0-9]+)$/.exec(event.code);
  if (match && match[1] >= 1 && match[1] <= 24) return 0x6F + Number(match[1]);
  return KEYS[event.code] || 0;
}

// The game's module: frames, waits and focus, as its host asks.
let waiter = null;
let frame = null;
let frameRequested = false;
const args = new URLSearchParams(location.search).has('trace') ? ['--trace'] : [];

let wakeFrame = 0;
let wakeTimer = 0;

function wake() {
  if (!waiter) return;
  const resolve = waiter;
  waiter = null;
  cancelAnimationFrame(wakeFrame);
  clearTimeout(wakeTimer);
  resolve();
}

function drawFrame() {
  frameRequested = false;
  if (!frame) return;
  const [pixels, width, height] = frame;
  const source = new Uint32Array(Module.HEAPU8.buffer, pixels, width * height);
  const image = context.createImageData(width, height);
  const target = new Uint32Array(image.data.buffer);
  for (let i = 0; i < source.length; ++i) {
    const p = source[i];
    target[i] = 0xFF000000 | (p & 0xFF) << 16 | p & 0xFF00 | p >> 16 & 0xFF;
  }
  context.putImageData(image, 0, 0);
  Module.framesShown = (Module.framesShown || 0) + 1;
  if (Module.framesShown === 1) openLink();
}

var Module = {
  arguments: args,
  velkor2Wait(resolve, milliseconds) {
    waiter = resolve;
    if (milliseconds < 0) return;
    wakeFrame = requestAnimationFrame(wake);
    wakeTimer = setTimeout(wake, milliseconds);
  },
  velkor2Show(pixels, width, height) {
    frame = [pixels, width, height];
    if (!frameRequested) requestAnimationFrame(drawFrame);
    frameRequested = true;
  },
  velkor2HasFocus: () => document.hasFocus() && !document.hidden,
  velkor2Ended() {
    statusLine.textContent = 'ゲームは終了しました。';
  },
  print: text => console.log(text),
  printErr: text => console.warn(text),
};

function send(name, ...values) {
  if (!Module.calledRun) return;
  Module['_' + name](...values);
  wake();
}

// The canvas at the largest whole scale that fits the page.
function fit() {
  const room = window.innerHeight - menubar.offsetHeight - 64;
  const scale = Math.max(1, Math.floor(Math.min((window.innerWidth - 16) / WIDTH, room / HEIGHT)));
  canvas.style.width = WIDTH * scale + 'px';
  canvas.style.height = HEIGHT * scale + 'px';
}
window.addEventListener('resize', fit);
fit();

// Focus: the game is active while the page has it, and nothing stays held when it leaves.
const held = new Map();  // physical key -> the code its press sent

function releaseKeys() {
  for (const code of held.values()) send('web_key', 0, code);
  held.clear();
}

function focusChanged() {
  const active = document.hasFocus() && !document.hidden;
  if (!active) {
    releaseKeys();
    closeMenus();
  }
  send('web_focus', active ? 1 : 0);
}
window.addEventListener('blur', focusChanged);
window.addEventListener('focus', focusChanged);
document.addEventListener('visibilitychange', focusChanged);

// The menu bar: mnemonics with Alt, F10 or Alt alone to enter it; items send their commands.
const titles = [...menubar.querySelectorAll('.title')];
let openTitle = null;
let menuMode = false;
let altAlone = false;

function setMenuHold() {
  send('web_menu_open', openTitle || menuMode ? 1 : 0);
}

function openMenu(title) {
  if (openTitle) openTitle.classList.remove('open');
  openTitle = title;
  title.classList.add('open');
  const first = title.nextElementSibling.querySelector('button');
  if (first) first.focus({preventScroll: true});
  setMenuHold();
}

function closeMenus() {
  if (openTitle) openTitle.classList.remove('open');
  openTitle = null;
  menuMode = false;
  menubar.classList.remove('cues');
  if (document.activeElement && menubar.contains(document.activeElement))
    canvas.focus({preventScroll: true});
  setMenuHold();
}

function enterMenuMode() {
  menuMode = true;
  menubar.classList.add('cues');
  titles[0].focus({preventScroll: true});
  setMenuHold();
}

for (const title of titles) {
  title.addEventListener('mousedown', event => {
    event.preventDefault();
    if (openTitle === title) closeMenus(); else openMenu(title);
  });
  title.addEventListener('mouseenter', () => { if (openTitle && openTitle !== title) openMenu(title); });
}
for (const item of menubar.querySelectorAll('[data-command]')) {
  item.addEventListener('click', () => {
    closeMenus();
    send('web_command', Number(item.dataset.command));
  });
}
document.addEventListener('mousedown', event => {
  if (openTitle && !menubar.contains(event.target)) closeMenus();
});

// Keys inside the menu: mnemonics, arrows, Enter and Escape.
function menuKey(event) {
  const key = event.key.toLowerCase();
  const items = openTitle ? [...openTitle.nextElementSibling.querySelectorAll('button')] : [];
  const place = titles.indexOf(openTitle || document.activeElement);
  if (event.key === 'Escape' || event.key === 'F10' || event.key === 'Alt') {
    closeMenus();
  } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
    const next = titles[(Math.max(place, 0) + (event.key === 'ArrowLeft' ? titles.length - 1 : 1)) % titles.length];
    if (openTitle) openMenu(next); else next.focus({preventScroll: true});
  } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
    if (!openTitle) {
      openMenu(titles[Math.max(place, 0)]);
    } else {
      const at = items.indexOf(document.activeElement);
      const step = event.key === 'ArrowDown' ? 1 : items.length - 1;
      items[(at + step) % items.length].focus({preventScroll: true});
    }
  } else if (event.key === 'Enter') {
    if (openTitle) document.activeElement.click(); else if (place >= 0) openMenu(titles[place]);
  } else {
    const item = items.find(button => button.dataset.key === key);
    const title = titles.find(button => button.dataset.key === key);
    if (item) item.click(); else if (!openTitle && title) openMenu(title);
  }
}

window.addEventListener('keydown', event => {
  if (event.ctrlKey && (event.key === 's' || event.key === 'o')) {
    event.preventDefault();
    if (event.key === 's') saveRecording(); else fileInput.click();
    return;
  }
  if (openTitle || menuMode) {
    event.preventDefault();
    if (!event.repeat) menuKey(event);
    return;
  }
  if (event.altKey || event.key === 'F10' || event.key === 'Alt') {
    event.preventDefault();
    altAlone = event.key === 'Alt';
    if (event.key === 'F10') enterMenuMode();
    const title = titles.find(button => button.dataset.key === event.key.toLowerCase());
    if (event.altKey && title) {
      menubar.classList.add('cues');
      openMenu(title);
    }
    return;
  }
  const code = virtualKey(event);
  if (code === 0) return;
  event.preventDefault();
  held.set(event.code, code);
  send('web_key', 1, code);
});

window.addEventListener('keyup', event => {
  if (event.key === 'Alt' && altAlone && !openTitle) {
    event.preventDefault();
    enterMenuMode();
  }
  altAlone = false;
  const code = held.get(event.code);
  if (code === undefined) return;
  held.delete(event.code);
  send('web_key', 0, code);
});

// The recording so far, as a replay file.
function saveRecording() {
  const text = Module.UTF8ToString(Module._web_recording());
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], {type: 'text/plain'}));
  link.download = 'velkor2.replay';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  canvas.focus({preventScroll: true});
}

// A replay from the file picker, dropped on the page or in a link: the game starts again and
// plays it, then the keyboard takes over.
function playBytes(bytes, name, playing) {
  const encodedName = new TextEncoder().encode(name + '\0');
  const memory = Module._malloc(bytes.length + encodedName.length + 1);
  Module.HEAPU8.set(bytes, memory);
  Module.HEAPU8.set(encodedName, memory + bytes.length);
  const error = Module.UTF8ToString(Module._web_play(memory, bytes.length, memory + bytes.length));
  Module._free(memory);
  wake();
  statusLine.textContent = error || playing;
  canvas.focus({preventScroll: true});
}

function play(file) {
  file.arrayBuffer().then(buffer => playBytes(new Uint8Array(buffer), file.name,
                                              file.name + ' を再生中'));
}

// A shared run travels in the link's fragment, deflated and in base64url, which the browser
// never sends to a server.
const SHARE_PREFIX = '#replay=';

function streamThrough(bytes, transform) {
  return new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer()
    .then(buffer => new Uint8Array(buffer));
}

function openLink() {
  if (!location.hash.startsWith(SHARE_PREFIX)) return;
  let packed;
  try {
    const text = atob(location.hash.slice(SHARE_PREFIX.length).replace(/-/g, '+').replace(/_/g, '/'));
    packed = Uint8Array.from(text, c => c.charCodeAt(0));
  } catch (error) {
    statusLine.textContent = 'リンクのリプレイが壊れています';
    return;
  }
  streamThrough(packed, new DecompressionStream('deflate-raw'))
    .then(bytes => playBytes(bytes, 'link.replay', 'リンクのリプレイを再生中'))
    .catch(() => { statusLine.textContent = 'リンクのリプレイが壊れています'; });
}
window.addEventListener('hashchange', openLink);

// The run so far as a link to this page; shown, and copied where the browser lets us.
function share() {
  const text = new TextEncoder().encode(Module.UTF8ToString(Module._web_recording()));
  streamThrough(text, new CompressionStream('deflate-raw')).then(packed => {
    let binary = '';
    for (const byte of packed) binary += String.fromCharCode(byte);
    const data = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    Module.sharedLink = location.href.split('#')[0] + SHARE_PREFIX + data;
    statusLine.textContent = 'リンク (' + Module.sharedLink.length + ' 文字)';
    if (navigator.clipboard) navigator.clipboard.writeText(Module.sharedLink).catch(() => {});
  });
  canvas.focus({preventScroll: true});
}

const fileInput = document.getElementById('replay-file');
document.getElementById('open').addEventListener('click', () => fileInput.click());
fileInput.addEventListener('change', () => {
  if (fileInput.files.length) play(fileInput.files[0]);
  fileInput.value = '';
});
document.getElementById('record').addEventListener('click', saveRecording);
document.getElementById('share').addEventListener('click', share);
document.getElementById('new-game').addEventListener('click', () => {
  statusLine.textContent = '';
  send('web_new_game');
  canvas.focus({preventScroll: true});
});
document.addEventListener('dragover', event => {
  event.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', event => {
  event.preventDefault();
  document.body.classList.remove('dropping');
  if (event.dataTransfer.files.length) play(event.dataTransfer.files[0]);
});

canvas.focus({preventScroll: true});

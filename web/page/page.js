// The page around the game: the canvas, the menu bar, the keyboard, touch and gamepads, focus
// and pausing, recording and replays, pictures, fullscreen, the page's language. The game
// itself runs in velkor2.js; this script talks to it through Module.
'use strict';

const WIDTH = 592;
const HEIGHT = 660;
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', {alpha: false});
let menubar = null;  // the menu bar shown, of the two the page holds
let titles = [];
const stage = document.getElementById('stage');
const statusLine = document.getElementById('status');
const pauseMark = document.getElementById('pause-mark');
const pauseButton = document.getElementById('pause');
const recordsView = document.getElementById('records');

// The page's own texts; the game's menu is the game's, as in the window.
const TEXTS = {
  ja: {
    newGame: '新しいゲーム', record: '記録を保存', open: 'リプレイを開く', pause: '一時停止',
    fullscreen: '全画面', picture: '画像を保存', otherLanguage: 'English', game: 'ゲーム画面',
    pad: '方向キー', playing: name => name + ' を再生中',
    replayEnded: name => name + ' の再生が終わりました。ここからはキーボードで操作できます。',
    ended: 'ゲームは終了しました。', paused: '一時停止中。P で再開します。',
    refused: error => '再生できません: ' + error,
    share: 'リンクで共有', shared: length => `リンクを作りました (${length} 文字)`,
    badLink: 'リンクのリプレイが壊れています。',
    noReplay: name => name + ' を読み込めません。',
    submit: '記録を送信', player: 'プレイヤー名', submitting: '検証中…',
    submitted: runs => `${runs.length} 件の走行を検証しました` +
      runs.filter(run => run.rank).map(run => `、レベル${run.level}: ${run.rank} 位`).join(''),
    notSubmitted: error => '送信できません: ' + error,
  },
  en: {
    newGame: 'New game', record: 'Save recording', open: 'Open replay', pause: 'Pause',
    fullscreen: 'Fullscreen', picture: 'Save picture', otherLanguage: '日本語', game: 'The game',
    pad: 'Arrow keys', playing: name => 'Playing ' + name,
    replayEnded: name => name + ' has been played; the keyboard has taken over.',
    ended: 'The game has ended.', paused: 'Paused. P resumes.',
    refused: error => 'Not played: ' + error,
    share: 'Share link', shared: length => `Link made (${length} characters)`,
    badLink: "The link's replay is damaged.",
    noReplay: name => name + ' could not be fetched.',
    submit: 'Submit', player: 'Player name', submitting: 'Verifying…',
    submitted: runs => `${runs.length} run(s) verified` +
      runs.filter(run => run.rank).map(run => `; level ${run.level}: rank ${run.rank}`).join(''),
    notSubmitted: error => 'Not submitted: ' + error,
  },
};
const LANGUAGE_KEY = 'velkor2-language';
let language = localStorage.getItem(LANGUAGE_KEY) ||
               ((navigator.languages || [navigator.language]).find(tag => /^(ja|en)\b/.test(tag)) ||
                'ja').slice(0, 2);
let status = null;  // [the text's name, its argument], or none

function showStatus() {
  const [name, argument] = status || [];
  const text = name ? TEXTS[language][name] : '';
  statusLine.textContent = typeof text === 'function' ? text(argument) : text;
  if (paused) statusLine.textContent = TEXTS[language].paused;
}

function setStatus(name, argument = '') {
  status = [name, argument];
  showStatus();
}

function showLanguage() {
  const texts = TEXTS[language];
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll('[data-text]'))
    element.textContent = texts[element.dataset.text];
  for (const element of document.querySelectorAll('[data-label]'))
    element.setAttribute('aria-label', texts[element.dataset.label]);
  document.getElementById('language').lang = language === 'ja' ? 'en' : 'ja';
  showStatus();
}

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

let image = null;
let imageAt = 0;

function drawFrame() {
  frameRequested = false;
  if (!frame) return;
  const [rgba, width, height] = frame;
  // The image lies over the host's copy, so nothing is copied on the way. It is made again when
  // that copy moves or the module's memory grows (which leaves the old view empty).
  if (!image || imageAt !== rgba || image.width !== width || image.height !== height ||
      image.data.buffer !== Module.HEAPU8.buffer) {
    image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, rgba, width * height * 4),
                          width, height);
    imageAt = rgba;
  }
  context.putImageData(image, 0, 0);
  if (Module.velkor2FrameShown) Module.velkor2FrameShown();
  Module.framesShown = (Module.framesShown || 0) + 1;
  if (Module.framesShown === 1 && !openServedReplay()) openLink();
}

var Module = {
  arguments: args,
  velkor2Wait(resolve, milliseconds) {
    waiter = resolve;
    if (milliseconds < 0) return;
    wakeFrame = requestAnimationFrame(wake);
    wakeTimer = setTimeout(wake, milliseconds);
  },
  velkor2Show(rgba, width, height) {
    // The host's own copy of the frame, which it keeps until its next one.
    if (!frame) frame = [0, 0, 0];
    frame[0] = rgba;
    frame[1] = width;
    frame[2] = height;
    if (!frameRequested) requestAnimationFrame(drawFrame);
    frameRequested = true;
  },
  velkor2HasFocus: () => pageActive(),
  // The replay, if any, is over: the page's keys now reach the game.
  velkor2LiveInput() {
    liveInput = true;
    if (status && status[0] === 'playing') setStatus('replayEnded', status[1]);
  },
  velkor2Ended() {
    liveInput = false;
    setStatus('ended');
  },
  print: text => console.log(text),
  printErr: text => console.warn(text),
};

function send(name, ...values) {
  if (!Module.calledRun) return;
  Module['_' + name](...values);
  wake();
}

// The picture at the largest size that fits beside the page's controls: whole multiples, crisp,
// from 1x; below it a smooth downscale, which drops no row of pixels.
const MARGIN = 4;

function fit() {
  const room = Math.min((stage.clientWidth - 2 * MARGIN) / WIDTH,
                        (stage.clientHeight - menubar.offsetHeight - 2 * MARGIN) / HEIGHT);
  const scale = room >= 1 ? Math.floor(room) : Math.max(room, 0.1);
  // The height from the width as shown, so that rounding never bends the picture's shape.
  const width = Math.floor(WIDTH * scale);
  canvas.style.width = width + 'px';
  canvas.style.height = Math.floor(width * HEIGHT / WIDTH) + 'px';
  canvas.classList.toggle('smooth', scale < 1);
}
// The game's menu as the window's: Japanese unless the player has chosen English.
function showMenu() {
  const wanted = localStorage.getItem(LANGUAGE_KEY) === 'en' ? 'en' : 'ja';
  for (const bar of document.querySelectorAll('nav.menubar')) {
    bar.hidden = bar.dataset.language !== wanted;
    if (bar.hidden) {
      bar.removeAttribute('id');
      continue;
    }
    bar.id = 'menubar';
    menubar = bar;
    titles = [...bar.querySelectorAll('.title')];
  }
}

showMenu();
new ResizeObserver(fit).observe(stage);
fit();

// Which sources (the keyboard, touch, gamepads) hold each key: a key goes down for the game when
// the first takes it, and up once all have let go. The keyboard's repeat is heard again.
const holders = new Map();     // code -> the sources holding it
const sourceKeys = new Map();  // touch or pad -> the codes it holds

function pressKey(source, code) {
  const sources = holders.get(code) || new Set();
  const heard = [...sources].every(other => other === source);
  holders.set(code, sources.add(source));
  if (heard) send('web_key', 1, code);
}

function releaseKey(source, code) {
  const sources = holders.get(code);
  if (!sources || !sources.delete(source) || sources.size) return;
  holders.delete(code);
  send('web_key', 0, code);
}

function holdKeys(source, codes) {
  const before = sourceKeys.get(source) || new Set();
  for (const code of before) if (!codes.has(code)) releaseKey(source, code);
  for (const code of codes) if (!before.has(code)) pressKey(source, code);
  sourceKeys.set(source, codes);
}

// Focus: the game is active while the page has it and is not paused, and nothing stays held
// when it stops being so. A pause is a loss of focus for the game, so a recording holds it.
const held = new Map();  // physical key -> the code its press sent
let paused = false;
let liveInput = false;

function pageActive() {
  return document.hasFocus() && !document.hidden && !paused && !recordsView.open;
}

function takingKeys() {
  return pageActive() && !openTitle && !menuMode;
}

function releaseKeys() {
  for (const [code, sources] of holders) {
    sources.clear();
    send('web_key', 0, code);
  }
  holders.clear();
  sourceKeys.clear();
  held.clear();
  touches.clear();
  showTouches();
}

function focusChanged() {
  const active = pageActive();
  if (!active) {
    releaseKeys();
    closeMenus();
  }
  send('web_focus', active ? 1 : 0);
}

function setPaused(pause) {
  paused = pause;
  pauseMark.hidden = !paused;
  pauseButton.setAttribute('aria-pressed', String(paused));
  showStatus();
  focusChanged();
}

// A replay decides when the game is active.
function togglePause() {
  if (liveInput) setPaused(!paused);
}
window.addEventListener('blur', focusChanged);
window.addEventListener('focus', focusChanged);
document.addEventListener('visibilitychange', focusChanged);

// The menu bar: mnemonics with Alt, F10 or Alt alone to enter it; items send their commands.
let openTitle = null;
let menuMode = false;
let altAlone = false;

// The menu takes the keys from touch and pads, as it does the keyboard's.
function setMenuHold() {
  const open = openTitle || menuMode;
  if (open) {
    touches.clear();
    showTouches();
    holdKeys('touch', new Set());
    holdKeys('pad', new Set());
  }
  send('web_menu_open', open ? 1 : 0);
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

for (const title of document.querySelectorAll('.menubar .title')) {
  title.addEventListener('pointerdown', event => {
    event.preventDefault();
    if (openTitle === title) closeMenus(); else openMenu(title);
  });
  title.addEventListener('mouseenter', () => { if (openTitle && openTitle !== title) openMenu(title); });
}
for (const item of document.querySelectorAll('.menubar [data-command]')) {
  item.addEventListener('click', () => {
    closeMenus();
    send('web_command', Number(item.dataset.command));
  });
}
document.addEventListener('pointerdown', event => {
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

// The window's own keys, which the game never hears: F11 or Alt+Enter, F12, F9, P or Pause.
function hostKey(event) {
  if (event.key === 'F11' || event.altKey && event.key === 'Enter') {
    if (!event.repeat) toggleFullscreen();
  } else if (event.key === 'F12') {
    if (!event.repeat) savePicture();
  } else if (event.key === 'F9') {
    if (!event.repeat) document.getElementById('records-button').click();
  } else if (event.key === 'Pause' || /^p$/i.test(event.key) && !event.altKey && !event.ctrlKey) {
    if (!event.repeat) togglePause();
  } else {
    return false;
  }
  event.preventDefault();
  return true;
}

window.addEventListener('keydown', event => {
  // A name being typed, or the records view's own keys.
  if (event.target instanceof HTMLInputElement || recordsView.open) return;
  if (event.ctrlKey && (event.key === 's' || event.key === 'o')) {
    event.preventDefault();
    if (event.key === 's') saveRecording(); else fileInput.click();
    return;
  }
  if (!openTitle && !menuMode && hostKey(event)) return;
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
  pressKey('keyboard', code);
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
  releaseKey('keyboard', code);
});

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  canvas.focus({preventScroll: true});
}

// The recording so far, as a replay file.
function saveRecording() {
  download(new Blob([Module.UTF8ToString(Module._web_recording())], {type: 'text/plain'}),
           'velkor2.replay');
}

// The frame as shown, named by the time as the window names its pictures.
function savePicture() {
  const now = new Date();
  const two = value => String(value).padStart(2, '0');
  const name = `velkor2-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
               `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.png`;
  canvas.toBlob(blob => download(blob, name), 'image/png');
}

// The picture centred on black, the page's controls still there on a touch screen.
function toggleFullscreen() {
  const change = document.fullscreenElement ? document.exitFullscreen()
                                            : document.querySelector('main').requestFullscreen();
  change.catch(() => {});
  canvas.focus({preventScroll: true});
}

// A replay from the file picker, dropped on the page or in a link: the game starts again and
// plays it, then the keyboard takes over. Only the latest replay opened is read on.
let reading = 0;

function playPieces(pieces, name) {
  const mine = ++reading;
  const encodedName = new TextEncoder().encode(name + '\0');
  const namePointer = Module._malloc(encodedName.length);
  Module.HEAPU8.set(encodedName, namePointer);
  Module._web_read_begin(namePointer);
  Module._free(namePointer);
  // A file goes to the game a piece at a time: the page never holds it whole.
  const feed = piece => {
    const memory = Module._malloc(piece.length);
    Module.HEAPU8.set(piece, memory);
    const fed = Module._web_read_piece(memory, piece.length);
    Module._free(memory);
    return fed;
  };
  const end = () => {
    const error = Module.UTF8ToString(Module._web_read_end());
    wake();
    if (error) {
      setStatus('refused', error);
    } else {
      liveInput = false;
      setPaused(false);
      setStatus('playing', name);
    }
    canvas.focus({preventScroll: true});
  };
  const next = () => pieces.read().then(({done, value}) => {
    if (mine !== reading) return;
    if (!done && feed(value)) return next();
    // At a fault the rest is not read: the end tells the line at fault.
    if (!done) pieces.cancel().catch(() => {});
    end();
  });
  return next();
}

function playBytes(bytes, name) {
  return playPieces(new Blob([bytes]).stream().getReader(), name);
}

function play(file) {
  playPieces(file.stream().getReader(), file.name);
}

// A shared run travels in the link's fragment, deflated and in base64url, which the browser
// never sends to a server.
const SHARE_PREFIX = '#replay=';

function streamThrough(bytes, transform) {
  return new Response(new Blob([bytes]).stream().pipeThrough(transform)).arrayBuffer()
    .then(buffer => new Uint8Array(buffer));
}

// A replay named by ?replay=PATH on this page's own server, as the records service's run
// pages open theirs; another origin is never asked.
function openServedReplay() {
  const path = new URLSearchParams(location.search).get('replay');
  if (!path) return false;
  const address = new URL(path, location.href);
  const name = address.pathname.split('/').pop();
  if (address.origin !== location.origin) {
    setStatus('noReplay', name);
    return true;
  }
  fetch(address).then(response => response.ok ? response.arrayBuffer() : Promise.reject())
    .then(buffer => playBytes(new Uint8Array(buffer), name), () => setStatus('noReplay', name));
  return true;
}

function openLink() {
  if (!location.hash.startsWith(SHARE_PREFIX)) return;
  let packed;
  try {
    const data = location.hash.slice(SHARE_PREFIX.length).replace(/-/g, '+').replace(/_/g, '/');
    packed = Uint8Array.from(atob(data), c => c.charCodeAt(0));
  } catch (error) {
    setStatus('badLink');
    return;
  }
  streamThrough(packed, new DecompressionStream('deflate-raw'))
    .then(bytes => playBytes(bytes, 'link.replay'), () => setStatus('badLink'));
}
window.addEventListener('hashchange', openLink);

// The run so far as a link to this page, also copied where the browser lets us.
function share() {
  const text = new TextEncoder().encode(Module.UTF8ToString(Module._web_recording()));
  streamThrough(text, new CompressionStream('deflate-raw')).then(packed => {
    let binary = '';
    for (const byte of packed) binary += String.fromCharCode(byte);
    const data = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    Module.sharedLink = location.href.split('#')[0] + SHARE_PREFIX + data;
    setStatus('shared', Module.sharedLink.length);
    if (navigator.clipboard) navigator.clipboard.writeText(Module.sharedLink).catch(() => {});
  });
  canvas.focus({preventScroll: true});
}

// Opened by a records service with ?submit=PATH, the page sends it the run so far, which the
// service verifies by playing it back.
const submitPath = new URLSearchParams(location.search).get('submit');
const submitAddress = submitPath && new URL(submitPath, location.href);
if (submitAddress && submitAddress.origin === location.origin) {
  const form = document.getElementById('submit-run');
  form.hidden = false;
  form.addEventListener('submit', event => {
    event.preventDefault();
    submitAddress.search = '?player=' + encodeURIComponent(form.elements.player.value);
    setStatus('submitting');
    fetch(submitAddress, {method: 'POST', body: Module.UTF8ToString(Module._web_recording())})
      .then(response => response.json())
      .then(answer => {
        Module.submitted = answer;
        if (answer.error) setStatus('notSubmitted', answer.error);
        else setStatus(answer.runs ? 'submitted' : 'submitting', answer.runs);
      }, () => setStatus('notSubmitted', ''));
    canvas.focus({preventScroll: true});
  });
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
  liveInput = false;
  setPaused(false);
  status = null;
  showStatus();
  send('web_new_game');
  canvas.focus({preventScroll: true});
});
pauseButton.addEventListener('click', () => {
  togglePause();
  canvas.focus({preventScroll: true});
});
document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
document.getElementById('picture-button').addEventListener('click', savePicture);
document.getElementById('language').addEventListener('click', () => {
  closeMenus();
  language = language === 'ja' ? 'en' : 'ja';
  localStorage.setItem(LANGUAGE_KEY, language);
  showLanguage();
  showMenu();
  fit();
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

// Touch: the pad's eight ways by where the finger is (a diagonal presses two arrows, as two keys
// would), and Enter, X and Z; any number of fingers at once.
const ARROW_LEFT = 0x25, ARROW_UP = 0x26, ARROW_RIGHT = 0x27, ARROW_DOWN = 0x28;
const pad = document.getElementById('pad');
const touches = new Map();  // pointer -> the codes it holds

function padCodes(event, box = pad.getBoundingClientRect()) {
  const column = Math.floor((event.clientX - box.left) * 3 / box.width);
  const row = Math.floor((event.clientY - box.top) * 3 / box.height);
  const codes = [];
  if (row <= 0) codes.push(ARROW_UP);
  if (row >= 2) codes.push(ARROW_DOWN);
  if (column <= 0) codes.push(ARROW_LEFT);
  if (column >= 2) codes.push(ARROW_RIGHT);
  return codes;
}

// The cells of the pad that the arrows held show, and the codes all fingers hold.
function showTouches() {
  const codes = new Set([...touches.values()].flat());
  const arrows = [ARROW_UP, ARROW_DOWN, ARROW_LEFT, ARROW_RIGHT].filter(code => codes.has(code));
  [...pad.children].forEach((cell, i) => {
    const way = padCodes({clientX: i % 3, clientY: Math.floor(i / 3)}, {left: 0, top: 0, width: 3, height: 3});
    cell.classList.toggle('pressed', arrows.length > 0 && String(way) === String(arrows));
  });
  for (const button of document.querySelectorAll('#keys button'))
    button.classList.toggle('pressed', codes.has(Number(button.dataset.code)));
  return codes;
}

function touched(event, codes) {
  event.preventDefault();
  if (codes && takingKeys()) touches.set(event.pointerId, codes); else touches.delete(event.pointerId);
  holdKeys('touch', showTouches());
}

pad.addEventListener('pointerdown', event => {
  pad.setPointerCapture(event.pointerId);
  touched(event, padCodes(event));
});
pad.addEventListener('pointermove', event => {
  if (touches.has(event.pointerId)) touched(event, padCodes(event));
});
for (const button of document.querySelectorAll('#keys button'))
  button.addEventListener('pointerdown', event => touched(event, [Number(button.dataset.code)]));
for (const element of [pad, ...document.querySelectorAll('#keys button')]) {
  for (const name of ['pointerup', 'pointercancel', 'lostpointercapture'])
    element.addEventListener(name, event => touched(event, null));
  element.addEventListener('contextmenu', event => event.preventDefault());
}

// Gamepads, as the window maps them: the d-pad and the left stick past half as the arrows, A or
// Start as Enter, the right shoulder X, the left shoulder Z. Polled while any is plugged in.
const PAD_BUTTONS = [[0, 0x0D], [9, 0x0D], [5, 0x58], [4, 0x5A], [12, ARROW_UP],
                     [13, ARROW_DOWN], [14, ARROW_LEFT], [15, ARROW_RIGHT]];
let padsPolled = false;

function pollPads() {
  const pads = [...navigator.getGamepads()].filter(Boolean);
  const codes = new Set();
  for (const gamepad of takingKeys() ? pads : []) {
    const pressed = index => gamepad.buttons[index] && gamepad.buttons[index].pressed;
    for (const [index, code] of PAD_BUTTONS) if (pressed(index)) codes.add(code);
    const [x = 0, y = 0] = gamepad.axes;
    if (x < -0.5) codes.add(ARROW_LEFT);
    if (x > 0.5) codes.add(ARROW_RIGHT);
    if (y < -0.5) codes.add(ARROW_UP);
    if (y > 0.5) codes.add(ARROW_DOWN);
  }
  holdKeys('pad', codes);
  padsPolled = pads.length > 0;
  if (padsPolled) requestAnimationFrame(pollPads);
}
window.addEventListener('gamepadconnected', () => {
  if (!padsPolled) requestAnimationFrame(pollPads);
  padsPolled = true;
});

if ('serviceWorker' in navigator) navigator.serviceWorker.register('service_worker.js');
showLanguage();
document.querySelector('main').classList.add('ready');
canvas.focus({preventScroll: true});

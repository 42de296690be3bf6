// The player's records in the browser: every run's result as the game computes it, the last
// runs and each level's best fresh-course clear with its replay, kept in IndexedDB; the records
// view (Watch, Export, Delete); the note of a new best; the ghost of the best over the picture.
// Loaded after page.js, whose page it adds to.
'use strict';

Object.assign(TEXTS.ja, {
  records: '記録', ghost: 'ゴースト', recordsTitle: '記録', bests: 'レベルごとのベスト',
  lastRuns: '最近の走行', level: 'レベル', time: 'タイム', ticks: 'ティック', clockLeft: '残り時間',
  date: '日時', live: 'ライブ', outcome: '結果', course: 'コース', close: '閉じる',
  watch: '見る', export: '書き出す', delete: '削除', keep: '残す', yes: 'はい', no: 'いいえ',
  unpaced: 'ペースなし', noClear: 'まだクリアなし', fresh: '最初から', continued: '続き',
  confirmDelete: level => `レベル${level}のベストを削除しますか?`,
  bestAction: (action, level) => `レベル${level}のベストを${action}`,
  newBest: run => `レベル${run.level}の新記録: ${run.ticks} ティック`,
  notKept: error => '記録を保存できません: ' + error,
  outcomes: {clear: 'クリア', crash: 'クラッシュ', timeout: '時間切れ', reset: 'リセット',
             quit: '終了', unfinished: '未完'},
});
Object.assign(TEXTS.en, {
  records: 'Records', ghost: 'Ghost', recordsTitle: 'Records', bests: 'Best of each level',
  lastRuns: 'Last runs', level: 'Level', time: 'Time', ticks: 'Ticks', clockLeft: 'Clock left',
  date: 'Date', live: 'Live', outcome: 'Outcome', course: 'Course', close: 'Close',
  watch: 'Watch', export: 'Export', delete: 'Delete', keep: 'Keep', yes: 'yes', no: 'no',
  unpaced: 'unpaced', noClear: 'no clear yet', fresh: 'fresh', continued: 'continued',
  confirmDelete: level => `Delete the best of level ${level}?`,
  bestAction: (action, level) => `${action} the best of level ${level}`,
  newBest: run => `New best for level ${run.level}: ${run.ticks} ticks`,
  notKept: error => 'Records are not kept: ' + error,
  outcomes: {clear: 'clear', crash: 'crash', timeout: 'time-out', reset: 'reset', quit: 'quit',
             unfinished: 'unfinished'},
});

const LAST_RUNS_KEPT = 20;
const NOTE_SECONDS = 4;
const GHOST_KEY = 'velkor2-ghost';
const recordsDialog = document.getElementById('records');
const ghostButton = document.getElementById('ghost-button');
const ghostContext = document.getElementById('ghost').getContext('2d');
const bestNote = document.getElementById('best-note');

// What the store holds, read once at the start: the last runs, newest first, and by level the
// best with its replay and ball path.
const records = {runs: [], bests: {}};
let confirming = 0;  // the level whose best Delete asks about once more

// One object store of three kinds of entry: 'runs', and 'best-N' for each level.
let database = null;

function notKept(error) {
  setStatus('notKept', (error && (error.message || error.name)) || String(error));
}

function openStore() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('velkor2', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('records');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('the store is held by another page'));
  });
}

// Writes the entries given; a failure (quota, a private window) is said and the game plays on.
function store(entries, removed = []) {
  if (!database) return;
  try {
    const transaction = database.transaction('records', 'readwrite');
    const kept = transaction.objectStore('records');
    for (const [key, value] of entries) kept.put(value, key);
    for (const key of removed) kept.delete(key);
    transaction.onerror = () => notKept(transaction.error);
    transaction.onabort = () => notKept(transaction.error);
  } catch (error) {
    notKept(error);
  }
}

function loadRecords() {
  let opened;
  try {
    opened = openStore();
  } catch (error) {
    opened = Promise.reject(error);
  }
  return opened.then(db => {
    database = db;
    const kept = db.transaction('records').objectStore('records');
    const read = key => new Promise((resolve, reject) => {
      const request = kept.get(key);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    return Promise.all([read('runs'), read('best-1'), read('best-2'), read('best-3')]);
  }).then(([runs, ...bests]) => {
    // Runs that ended before the store answered come first.
    records.runs = records.runs.concat(runs || []).slice(0, LAST_RUNS_KEPT);
    bests.forEach((best, i) => {
      const level = i + 1;
      if (best && !(records.bests[level] && beats(records.bests[level], best)))
        records.bests[level] = best;
    });
  }, notKept).then(showRecords);
}

// Within a level: fewest ticks, then most clock left.
function beats(run, best) {
  return run.ticks !== best.ticks ? run.ticks < best.ticks : run.clock_left > best.clock_left;
}

// The game has ended a run: kept among the last runs, and as its level's best when it is a
// fresh-course clear that beats the one kept.
Module.velkor2RunEnded = run => {
  const {replay, path, ...result} = run;
  records.runs.unshift(result);
  records.runs.length = Math.min(records.runs.length, LAST_RUNS_KEPT);
  const entries = [['runs', records.runs]];
  const best = records.bests[run.level];
  if (replay && (!best || beats(run, best))) {
    records.bests[run.level] = {...result, replay, path};
    entries.push(['best-' + run.level, records.bests[run.level]]);
    showNote(run);
  }
  store(entries);
  showRecords();
};

let noteTimer = 0;

function showNote(run) {
  bestNote.textContent = TEXTS[language].newBest(run);
  bestNote.hidden = false;
  clearTimeout(noteTimer);
  noteTimer = setTimeout(() => { bestNote.hidden = true; }, NOTE_SECONDS * 1000);
}

// The view's tables, written again whenever the records or the language change.
function cell(row, text) {
  row.insertCell().textContent = text;
}

// Named with its level, for a reader that does not see the row.
function actionButton(parent, name, level, action) {
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = TEXTS[language][name];
  button.setAttribute('aria-label', TEXTS[language].bestAction(button.textContent, level));
  button.addEventListener('click', action);
  parent.appendChild(button);
  return button;
}

function seconds(run) {
  return run.speed ? (run.ticks / run.speed).toFixed(2) + ' s' : TEXTS[language].unpaced;
}

// 2026-12-26T05:30:00Z as 2026-12-26 05:30.
function shortDate(date) {
  return date.length >= 16 ? date.slice(0, 10) + ' ' + date.slice(11, 16) : date;
}

function showRecords() {
  const texts = TEXTS[language];
  const bests = document.querySelector('#records-bests tbody');
  bests.replaceChildren();
  for (const level of [1, 2, 3]) {
    const best = records.bests[level];
    const row = bests.insertRow();
    row.dataset.level = level;
    cell(row, level);
    if (!best) {
      const none = row.insertCell();
      none.colSpan = 6;
      none.textContent = texts.noClear;
      continue;
    }
    for (const text of [seconds(best), best.ticks, best.clock_left, shortDate(best.date),
                        best.live ? texts.yes : texts.no])
      cell(row, text);
    const actions = row.insertCell();
    if (confirming === level) {
      const question = document.createElement('span');
      question.textContent = texts.confirmDelete(level) + ' ';
      actions.appendChild(question);
      actionButton(actions, 'delete', level, () => deleteBest(level)).classList.add('confirm');
      actionButton(actions, 'keep', level, () => askDelete(0)).focus();
      continue;
    }
    actionButton(actions, 'watch', level, () => watch(level));
    actionButton(actions, 'export', level, () => exportBest(level));
    actionButton(actions, 'delete', level, () => askDelete(level));
  }
  const runs = document.querySelector('#records-runs tbody');
  runs.replaceChildren();
  for (const run of records.runs) {
    const row = runs.insertRow();
    for (const text of [shortDate(run.date), run.level, texts.outcomes[run.outcome], run.ticks,
                        run.clock_left, run.fresh ? texts.fresh : texts.continued,
                        run.live ? texts.yes : texts.no])
      cell(row, text);
  }
}

function askDelete(level) {
  confirming = level;
  showRecords();
}

function deleteBest(level) {
  delete records.bests[level];
  confirming = 0;
  store([], ['best-' + level]);
  showRecords();
}

function exportBest(level) {
  download(new Blob([records.bests[level].replay], {type: 'text/plain'}),
           `level-${level}.replay`);
}

// The best plays in the page, as an opened replay does; then the keyboard takes over again.
function watch(level) {
  recordsDialog.close();
  playBytes(new TextEncoder().encode(records.bests[level].replay), `level-${level}.replay`);
}

// The view holds the game as the pause does.
function openRecords() {
  confirming = 0;
  showRecords();
  recordsDialog.showModal();
  focusChanged();
}

recordsDialog.addEventListener('close', () => {
  confirming = 0;
  focusChanged();
  canvas.focus({preventScroll: true});
});
document.getElementById('records-button').addEventListener('click', openRecords);
document.getElementById('language').addEventListener('click', showRecords);

// The ghost: the best run of the level played, a faint ball at its course position tick for
// tick, on a canvas of its own over the game's, which it never draws into.
let runAt = [0, 0, 0];  // level, ticks and scroll of the picture shown

function ghostOn() {
  return localStorage.getItem(GHOST_KEY) === 'on';
}

function drawGhost() {
  ghostContext.clearRect(0, 0, WIDTH, HEIGHT);
  const [level, ticks, scroll] = runAt;
  const best = level && ghostOn() && records.bests[level];
  if (!best || !best.path || 2 * ticks + 1 >= best.path.length) return;
  ghostContext.fillStyle = 'rgba(153, 230, 255, 0.55)';
  ghostContext.beginPath();
  ghostContext.arc(best.path[2 * ticks], best.path[2 * ticks + 1] + scroll, 7.5, 0, 2 * Math.PI);
  ghostContext.fill();
}

Module.velkor2RunAt = (level, ticks, scroll) => { runAt = [level, ticks, scroll]; };
Module.velkor2FrameShown = drawGhost;

function showGhostButton() {
  ghostButton.setAttribute('aria-pressed', String(ghostOn()));
}

ghostButton.addEventListener('click', () => {
  localStorage.setItem(GHOST_KEY, ghostOn() ? 'off' : 'on');
  showGhostButton();
  drawGhost();
  canvas.focus({preventScroll: true});
});

showGhostButton();
showLanguage();
loadRecords();

/*
 * Holds the text of the service's style sheet, page script and icon as raw string literals, so
 * quotes and line breaks stand in them unescaped. The script relies on the page's markup: a form
 * with the id `submit` whose fields are named `replay` and `player`, and an element with the id
 * `answer`. It tells three JSON answers apart by their keys, `error` first, then `runs`, else
 * `job`, and moves on to the first run when there is one.
 */
#include "records_service/static_files.h"

// `pre-wrap` keeps line breaks in `#answer`, which the script fills as plain text.
const char* const RECORDS_CSS =
    R"(body { font-family: sans-serif; margin: 0 auto; max-width: 48em; padding: 1em; }
header a { font-weight: bold; text-decoration: none; }
table { border-collapse: collapse; margin: 0.5em 0 1.5em; }
th, td { padding: 0.2em 0.8em; text-align: left; }
td.number { text-align: right; }
tr:nth-child(even) { background: #eef; }
form { margin: 1em 0; }
#answer { white-space: pre-wrap; }
iframe.run { display: block; width: 100%; max-width: 640px; height: 780px; border: 0; }
)";

// Sends the chosen file as the request's body, which a plain form cannot.
const char* const SUBMIT_JS =
    R"(document.getElementById('submit').addEventListener('submit', async (event) => {
  event.preventDefault();
  const form = event.target;
  const answer = document.getElementById('answer');
  const file = form.elements.replay.files[0];
  if (!file) return;
  answer.textContent = 'Verifying...';
  try {
    const response = await fetch('/api/runs?player=' + encodeURIComponent(form.elements.player.value),
                                 {method: 'POST', body: file});
    const result = await response.json();
    if (result.error) {
      answer.textContent = result.error;
    } else if (result.runs) {
      const clears = result.runs.filter((run) => run.rank);
      answer.textContent = result.runs.length + ' run(s) verified' +
          clears.map((run) => '; level ' + run.level + ': rank ' + run.rank).join('');
      const first = result.runs[0];
      if (first) window.location.href = '/runs/' + first.id;
    } else {
      answer.textContent = 'Still verifying: job ' + result.job;
    }
  } catch (error) {
    answer.textContent = 'The service did not answer.';
  }
});
)";

// The game's ball, so that a browser finds an icon and asks for no other.
const char* const ICON_SVG = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">)"
                             R"(<circle cx="8" cy="8" r="7" fill="#00ffff" stroke="#000"/></svg>)";

'use strict';
/* Runs "rotavista -x fixture.rtvx" in a project folder as a user does, without a display, with a
 * home of its own below the folder, and checks that it exported the project's one output. */
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

function exportWithTheProgram(dir) {
  const home = path.join(dir, 'home');
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache') };
  for (const name of ['QT_QPA_PLATFORM', 'DISPLAY', 'WAYLAND_DISPLAY']) delete env[name];
  const run = spawnSync(process.env.RTV_EXECUTABLE, ['-x', 'fixture.rtvx'], { cwd: dir, env, encoding: 'utf8', timeout: 120000 });
  assert.equal(run.status, 0, `rotavista -x ended with ${run.status}:\n${run.stdout}${run.stderr}`);
  assert.match(run.stdout, /^fixture\.rtvx: exported \(1 output\)/);
}

module.exports = { exportWithTheProgram };

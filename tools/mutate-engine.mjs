// node tools/mutate-engine.mjs [--list FILE] [--only N[,N...]] [--jobs N] [--keep] [--work DIR]
//
// Mutation testing of the engine: each entry of the list (tools/engine-mutants.txt
// unless --list names another) is a one-line fault put into a copy of the
// tree's sources, built, and run against `ctest -LE e2e`. A fault that no test
// catches "survives"; the run ends with status 1 if any does, or if an
// entry's line is no longer found in its file (the list has gone stale).
// The working tree itself is never touched: the copy lives in --work
// (default /tmp/engine-mutants), is built once, and each fault rebuilds only
// what it changes.
//
// The list: blocks separated by blank lines, each
//   @ src/control/clock_manager.cpp
//   - the exact text to change (once in the file)
//   + what it becomes
//   ? what a user would meet
// Lines starting with # are comments.
import { execFileSync, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { cpus } from 'node:os';

const repo = resolve(dirname(new URL(import.meta.url).pathname), '..');

function readArguments(argv) {
  const options = { list: join(repo, 'tools/engine-mutants.txt'), only: null, jobs: Math.max(2, cpus().length), keep: false, work: '/tmp/engine-mutants' };
  for (let i = 0; i < argv.length; ++i) {
    const word = argv[i];
    if (word === '--list') options.list = resolve(argv[++i]);
    else if (word === '--only') options.only = new Set(argv[++i].split(',').map(Number));
    else if (word === '--jobs') options.jobs = Number(argv[++i]);
    else if (word === '--work') options.work = resolve(argv[++i]);
    else if (word === '--keep') options.keep = true;
    else {
      console.error('usage: node tools/mutate-engine.mjs [--list FILE] [--only N[,N...]] [--jobs N] [--keep] [--work DIR]');
      process.exit(2);
    }
  }
  return options;
}

// The list's entries, numbered from 1 in the order they come.
export function parseMutants(text) {
  const mutants = [];
  let current = null;
  const finish = () => {
    if (!current) return;
    if (!current.file || current.from === undefined || current.to === undefined) {
      throw new Error(`incomplete entry before line ${current.line}`);
    }
    mutants.push(current);
    current = null;
  };
  text.split('\n').forEach((raw, index) => {
    if (raw.startsWith('#')) return;
    if (raw.trim() === '') return finish();
    const mark = raw[0];
    const rest = raw.slice(2);
    current ??= { line: index + 1, number: mutants.length + 1 };
    if (mark === '@') current.file = rest.trim();
    else if (mark === '-') current.from = rest;
    else if (mark === '+') current.to = rest;
    else if (mark === '?') current.why = rest;
    else throw new Error(`line ${index + 1}: starts with neither @, -, + nor ?`);
  });
  finish();
  return mutants;
}

function run(command, args, cwd) {
  return spawnSync(command, args, { cwd, encoding: 'utf8', maxBuffer: 64 << 20 });
}

// A copy of the tracked sources (with this tree's uncommitted changes), so
// that the faults never reach the working tree.
function copySources(work) {
  const files = execFileSync('git', ['ls-files', '-z', '--cached', '--others', '--exclude-standard'], { cwd: repo, encoding: 'utf8' })
    .split('\0')
    .filter((f) => f && existsSync(join(repo, f)));
  const source = join(work, 'src-copy');
  for (const file of files) {
    mkdirSync(dirname(join(source, file)), { recursive: true });
    cpSync(join(repo, file), join(source, file));
  }
  return source;
}

function build(source, buildDir, jobs) {
  const result = run('cmake', ['--build', buildDir, '-j', String(jobs)], source);
  return result.status === 0 ? null : (result.stdout + result.stderr).split('\n').slice(-20).join('\n');
}

function testsPass(buildDir, jobs) {
  const result = run('ctest', ['-LE', 'e2e', '-j', String(jobs), '--stop-on-failure'], buildDir);
  const failed = [...(result.stdout || '').matchAll(/^\s*\d+ - (\S+)/gm)].map((m) => m[1]);
  return { pass: result.status === 0, failed };
}

function main() {
  const options = readArguments(process.argv.slice(2));
  const mutants = parseMutants(readFileSync(options.list, 'utf8')).filter((m) => !options.only || options.only.has(m.number));
  if (!options.keep) rmSync(options.work, { recursive: true, force: true });
  mkdirSync(options.work, { recursive: true });
  const source = copySources(options.work);
  const buildDir = join(options.work, 'build');
  const compiler = execFileSync('make', ['-s', 'print-compiler'], { cwd: repo, encoding: 'utf8' }).trim();
  const configure = run('cmake', ['-S', source, '-B', buildDir, '-DCMAKE_BUILD_TYPE=Release', `-DCMAKE_CXX_COMPILER=${compiler}`], source);
  if (configure.status !== 0) throw new Error(configure.stderr);
  const broken = build(source, buildDir, options.jobs);
  if (broken) throw new Error(`the unchanged copy does not build:\n${broken}`);
  if (!testsPass(buildDir, options.jobs).pass) throw new Error('the unchanged copy fails its tests');

  const started = Date.now();
  let survived = 0, stale = 0, unbuilt = 0;
  for (const mutant of mutants) {
    const path = join(source, mutant.file);
    const original = readFileSync(path, 'utf8');
    const at = original.indexOf(mutant.from);
    const label = `#${mutant.number} ${mutant.file}`;
    if (at < 0 || original.indexOf(mutant.from, at + 1) >= 0) {
      console.log(`STALE     ${label}: the text to change is ${at < 0 ? 'not found' : 'found more than once'}`);
      ++stale;
      continue;
    }
    writeFileSync(path, original.slice(0, at) + mutant.to + original.slice(at + mutant.from.length));
    // A fault that does not compile tests nothing: the entry needs mending.
    if (build(source, buildDir, options.jobs)) {
      writeFileSync(path, original);
      console.log(`NO BUILD  ${label}`);
      ++unbuilt;
      continue;
    }
    const verdict = testsPass(buildDir, options.jobs);
    writeFileSync(path, original);
    if (verdict.pass) ++survived;
    console.log(`${verdict.pass ? 'SURVIVED' : 'caught  '}  ${label}: ${mutant.why ?? ''}${verdict.pass ? '' : ` [${verdict.failed.slice(0, 3).join(', ')}]`}`);
  }
  build(source, buildDir, options.jobs);
  const caught = mutants.length - survived - stale - unbuilt;
  console.log(`\n${caught} of ${mutants.length} caught, ${survived} survived, ${stale} stale, ${unbuilt} not built, in ${Math.round((Date.now() - started) / 1000)} s`);
  process.exit(survived || stale || unbuilt ? 1 : 0);
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) main();

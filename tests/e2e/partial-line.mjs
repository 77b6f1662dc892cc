// node partial-line.mjs ENGINE
//
// A front end may write a line in pieces. Half a line ("isre") written
// during a timed search must not hold the search up: the search ends on its
// clock while the line is unfinished, and once its end ("ady") comes the
// line is taken whole. Run through the pipes a GUI uses (under wine through
// the pipe relay, which passes bytes on as they arrive). Exits 1 on a fault.
// TEST_SLOW_FACTOR stretches the waits on slow runs.
import { Engine } from './uci-engine.mjs';

const [binary] = process.argv.slice(2);
const factor = Math.max(1, Number(process.env.TEST_SLOW_FACTOR) || 1);
const engine = new Engine(binary, 'engine', [], { stderr: 'inherit' });
const until = (prefix, ms, what) => engine.waitFor((l) => l.startsWith(prefix), ms, prefix).catch(() => {
  throw new Error(what);
});

let status = 0;
try {
  engine.send('uci');
  await until('uciok', 30000 * factor, 'no uciok');
  engine.send('isready');
  await until('readyok', 30000 * factor, 'no readyok');
  engine.write('position startpos\ngo movetime 500\nisre');
  await until('bestmove', 5000 * factor, 'no bestmove while half a line was waiting: the search read on into it');
  engine.write('ady\n');
  await until('readyok', 10000 * factor, 'the line, once whole, was not answered');
  console.log('partial line: the search ended on its clock, and the line was answered once whole');
} catch (error) {
  console.error(`partial-line: ${error.message}`);
  status = 1;
}
engine.send('quit');
engine.proc.stdin.end();
engine.kill();
process.exit(status);

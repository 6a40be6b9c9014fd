// Times the npm Fountain parser on one screenplay file; prints the mean time
// of one parse in nanoseconds, as one JSON line.
'use strict';
const fs = require('fs');
const { Fountain } = require('fountain-js');

const file = process.argv[2];
const minSeconds = Number(process.argv[3] || 2);
if (!file) {
  console.error('usage: node time_fountain.js <screenplay.fountain> [seconds]');
  process.exit(2);
}
const script = fs.readFileSync(file, 'utf8');
const parser = new Fountain();

let tokens = 0;
for (let i = 0; i < 20; i++) tokens = parser.parse(script, true).tokens.length;  // warm-up

let runs = 0;
const start = process.hrtime.bigint();
const budget = BigInt(Math.round(minSeconds * 1e9));
let elapsed = 0n;
while (elapsed < budget) {
  parser.parse(script, true);
  runs++;
  elapsed = process.hrtime.bigint() - start;
}
console.log(JSON.stringify({ parser: 'fountain-js', runs, tokens, ns_per_parse: Number(elapsed) / runs }));

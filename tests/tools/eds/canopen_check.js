// Reads an exported EDS file with the npm package `canopen` (which builds and validates
// every object as it loads) and resolves the PDO mappings: each receive and transmit PDO
// the device info counts must be found, and each of its mapping entries must lead to an
// object that may be mapped, 64 bits at most in all. Prints the problems; exit 1 if any.
'use strict';
const { Eds } = require('canopen/source/eds');

const file = process.argv[2];
if (!file) {
    console.error('usage: node canopen_check.js FILE.eds');
    process.exit(2);
}

const problems = [];
const eds = Eds.fromFile(file);
const kinds = [
    { name: 'receive', count: 'NrOfRXPDO', base: 0x1400, read: () => eds.getReceivePdos() },
    { name: 'transmit', count: 'NrOfTXPDO', base: 0x1800, read: () => eds.getTransmitPdos() },
];
const hex = (n) => '0x' + n.toString(16).toUpperCase();
let resolved = 0;

for (const kind of kinds) {
    const n = parseInt(eds.deviceInfo[kind.count], 10);
    if (!(n >= 0)) {
        problems.push(`${kind.count} is not a number`);
        continue;
    }
    // The package reads a COB-ID of 0 as a PDO switched off and leaves it out.
    const expected = [];
    for (let i = 0; i < n; ++i) {
        const comm = eds.getEntry(kind.base + i);
        const map = eds.getEntry(kind.base + 0x200 + i);
        if (!comm || !map) {
            problems.push(`${kind.name} PDO ${i + 1}: ${hex(kind.base + i)} or its mapping is missing`);
            continue;
        }
        if (comm[1].value !== 0) expected.push({ cobId: comm[1].value & 0x7ff, entries: map[0].value });
    }
    for (const key of eds.keys()) {
        const index = parseInt(key, 16);
        if (index >= kind.base + n && index < kind.base + 0x200)
            problems.push(`${hex(index)} lies beyond the ${n} ${kind.name} PDOs of ${kind.count}`);
    }
    const pdos = kind.read();
    if (pdos.length !== expected.length) {
        problems.push(`${pdos.length} ${kind.name} PDOs read, ${expected.length} expected`);
        continue;
    }
    // The package lists the PDOs in its own key order: each is matched to an unmatched one
    // of the file by COB-ID.
    for (const pdo of pdos) {
        const where = `${kind.name} PDO COB-ID ${hex(pdo.cobId)}`;
        const at = expected.findIndex((want) => want.cobId === pdo.cobId);
        if (at < 0) {
            problems.push(`${where}: not among the PDOs of the file`);
            continue;
        }
        const want = expected.splice(at, 1)[0];
        if (pdo.dataObjects.length !== want.entries)
            problems.push(`${where}: ${want.entries} mapping entries, ${pdo.dataObjects.length} resolved`);
        if (pdo.dataSize > 8) problems.push(`${where}: maps ${pdo.dataSize * 8} bits, more than 64`);
        for (const obj of pdo.dataObjects)
            if (!obj) problems.push(`${where}: a mapping entry names an object that is not there`);
            else if (!obj.pdoMapping || obj.pdoMapping === '0')
                problems.push(`${where}: maps ${obj.parameterName}, which does not allow PDO mapping`);
        resolved += 1;
    }
}

for (const p of problems) console.log(`${file}: ${p}`);
if (problems.length) process.exit(1);
console.log(`${file}: ${resolved} PDOs read and resolved`);

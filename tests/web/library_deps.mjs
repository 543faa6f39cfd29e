// SPDX-License-Identifier: GPL-3.0-or-later
// The program's Emscripten libraries name what each of their functions uses: Emscripten puts a
// library function into a program only when something that is in it lists the function among
// its __deps, so a function that calls one it does not list works as long as some other path
// brings that one in, and fails with a ReferenceError the day none does. So every name of a
// library item that an item's code uses must be in its __deps (its own name aside), and every
// kv.../Kv... name it uses must be an item of the libraries, so that a misspelt one is found
// here rather than on a path no test takes.
//
//   node library_deps.mjs ACORN LIBRARY.js...     (ACORN: acorn's dist/acorn.js)
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import test from "node:test";

const [acornPath, ...files] = process.argv.slice(2);
const acorn = createRequire(import.meta.url)(acornPath);

// The libraries as Emscripten's compiler reads them: code that merges its items into one table.
function load(paths) {
    const library = {};
    const sources = {};
    const LibraryManager = { library };
    const mergeInto = (target, items) => {
        for (const [key, value] of Object.entries(items)) {
            assert.ok(!(key in target), `${key} is defined twice`);
            target[key] = value;
        }
    };
    for (const file of paths) {
        new Function("LibraryManager", "mergeInto", fs.readFileSync(file, "utf8"))(LibraryManager, mergeInto);
        for (const key of Object.keys(library)) sources[key] ??= file;
    }
    return { library, sources };
}

// The identifiers a piece of code names, outside its comments and strings.
function names(code) {
    const found = new Set();
    // As an expression, so that a method's or a function's text parses alike.
    for (const token of acorn.tokenizer(`(${code})`, { ecmaVersion: 2022 })) {
        if (token.type.label === "name") found.add(token.value);
    }
    return found;
}

// Every piece of code an item holds: a function, the functions of an object, a postset.
function codeOf(value) {
    if (typeof value === "function") return [value.toString()];
    if (value && typeof value === "object") return Object.values(value).flatMap(codeOf);
    return [];
}

const isDirective = (key) => /__(deps|postset|sig|proxy|import|internal)$/.test(key);
// An item's name in the program's code: $name is name, a function for C++ is _name.
const codeName = (key) => key.startsWith("$") ? key.slice(1) : `_${key}`;

// [item, problem] for each name an item uses without listing it, or that names no item.
export function problems(library) {
    const items = new Map(Object.keys(library).filter((key) => !isDirective(key))
        .map((key) => [codeName(key), key]));
    const found = [];
    for (const key of items.values()) {
        const deps = new Set(library[`${key}__deps`] ?? []);
        const code = codeOf(library[key]);
        const postset = library[`${key}__postset`];
        if (typeof postset === "string") code.push(postset);
        for (const name of new Set(code.flatMap((text) => [...names(text)]))) {
            const used = items.get(name);
            if (used && used !== key && !deps.has(used)) {
                found.push([key, `uses ${used} without listing it in its __deps`]);
            } else if (!used && /^(kv|Kv)[A-Z]/.test(name)) {
                found.push([key, `names ${name}, which is no item of the libraries`]);
            }
        }
        for (const dep of deps) {
            if (!(dep in library) && !/^[a-z_]\w*$/.test(dep)) {
                found.push([key, `lists ${dep}, which is no item of the libraries`]);
            }
        }
    }
    return found;
}

test("the check finds a use not listed, and a name that is no item", () => {
    const library = {
        $kvA: function () { return kvB() + kvMisspelt(); },
        $kvB: function () { return 1; },
        $kvC__deps: ["$kvB"],
        $kvC: function () { return kvB(); },
        $kvD__deps: ["$kvNothing"],
        $kvD: function () { return 0; },
    };
    assert.deepEqual(problems(library), [
        ["$kvA", "uses $kvB without listing it in its __deps"],
        ["$kvA", "names kvMisspelt, which is no item of the libraries"],
        ["$kvD", "lists $kvNothing, which is no item of the libraries"],
    ]);
});

test("every library item lists what it uses", () => {
    const { library, sources } = load(files);
    assert.ok(Object.keys(library).length > 50, `only ${Object.keys(library).length} items read`);
    const found = problems(library).map(([key, problem]) => `${sources[key]}: ${key} ${problem}`);
    assert.deepEqual(found, []);
});

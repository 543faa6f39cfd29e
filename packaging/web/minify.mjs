// SPDX-License-Identifier: GPL-3.0-or-later
// The site's scripts as a browser gets them: compressed and their local names shortened by
// terser (Debian's node-terser), its comments gone but for a first line naming the licence.
// A third of the bytes go, and so does a third of the time the browser spends reading them.
//
//   node minify.mjs TERSER INPUT OUTPUT      (TERSER: terser's dist/bundle.min.cjs; NODE_PATH
//                                             must lead to its dependencies, /usr/share/nodejs)
import fs from "node:fs";
import { createRequire } from "node:module";

const [terser, input, output] = process.argv.slice(2);
const { minify } = createRequire(import.meta.url)(terser);
const result = await minify(fs.readFileSync(input, "utf8"), {
    ecma: 2017,
    compress: { passes: 2 },
    mangle: true,
    format: { preamble: "// SPDX-License-Identifier: GPL-3.0-or-later" },
});
fs.writeFileSync(output, `${result.code}\n`);

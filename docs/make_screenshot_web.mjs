// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the browser build's screenshots in docs/ from the real page (build/web/site), served
// on 127.0.0.1 with the README's example lists and driven as a user drives it:
//
//   docs/screenshot-web-chromium.png, -firefox.png, -webkit.png
//                           the window with the worked example, at a desktop's size, in each
//                           engine (Chromium, Firefox ESR, WebKitGTK: Safari's engine family)
//   docs/screenshot-web-ipad.png
//                           Chromium as an iPad (820 CSS pixels wide, touch), the deed's list
//                           opened with a tap
//
//   node docs/make_screenshot_web.mjs [SITE_DIR] [--engines chromium,firefox,webkit]
//
// puppeteer-core comes from the browser tests' build folder (tests/web/README.md).
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { launch } from "../tests/web/engines.mjs";
import { startServer } from "../tests/web/server.mjs";
import { clickArrow, openList, pickOption, pickWithKeys, settle, start } from "../tests/web/page.mjs";

const DOCS = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.dirname(DOCS);

let site = path.join(ROOT, "build/web/site");
let engines = ["chromium", "firefox", "webkit"];
for (let i = 2; i < process.argv.length; i++) {
    if (process.argv[i] === "--engines") engines = process.argv[++i].split(",");
    else site = path.resolve(process.argv[i]);
}

const lists = fs.mkdtempSync(path.join(os.tmpdir(), "kvotarium-shots-"));
fs.writeFileSync(path.join(lists, "mengde.txt"), "1\r\n2\r\n3\r\n", "latin1");
fs.writeFileSync(path.join(lists, "enhet.txt"), "kvinner\r\nmenn\r\n", "latin1");
fs.writeFileSync(path.join(lists, "gjerning.txt"),
    "klarer \u00e5 \u00e5pne \u00e9n pakke i l\u00f8pet av\r\nspiser ett eple i l\u00f8pet av\r\n" +
    "skriver ett brev p\u00e5\r\n", "latin1");
fs.writeFileSync(path.join(lists, "tidsenhet.txt"), "\u00e5r\r\ndager\r\ntimer\r\n", "latin1");

// 1 kvinner klarer å åpne én pakke i løpet av 1 år; hvor mange ... 2 år: each entry picked
// with Down on a desktop, with a tap on the arrow and one on the entry on a tablet.
async function fillExample(driver, how = "keys") {
    for (const [box, row] of [["ComboBox6", 0], ["ComboBox4", 0], ["ComboBox3", 0],
        ["ComboBox5", 1], ["ComboBox2", 0], ["ComboBox1", 0]]) {
        if (how === "tap") {
            await openList(driver, box, "tap");
            await pickOption(driver, box, row, "tap");
        } else {
            await pickWithKeys(driver, box, row + 1);
        }
    }
    await driver.waitFor("document.getElementById('Edit2').value.startsWith('2 kvinner')",
        "the example's answer");
    // The engine paints in its own time; the picture is of what it has painted.
    await settle(driver);
}

const server = await startServer({ site, lists });
try {
    for (const engine of engines) {
        const driver = await launch(engine, { lang: "nb-NO", viewport: { width: 697, height: 206 } });
        try {
            await start(driver, server);
            await fillExample(driver);
            const file = path.join(DOCS, `screenshot-web-${engine}.png`);
            await driver.screenshot(file);
            console.log(file);
        } finally {
            await driver.close();
        }
    }
    if (engines.includes("chromium")) {
        const driver = await launch("chromium", { lang: "nb-NO", touch: true });
        try {
            await start(driver, server);
            await fillExample(driver, "tap");
            await clickArrow(driver, "ComboBox6", "tap");
            await driver.waitFor("!document.getElementById('ComboBox6-list').hidden", "the list to open");
            // The top of the iPad's screen, where the window is; the rest of it is empty page.
            const { data } = await driver.cdp("Page.captureScreenshot",
                { format: "png", clip: { x: 0, y: 0, width: 820, height: 330, scale: 1 } });
            const file = path.join(DOCS, "screenshot-web-ipad.png");
            fs.writeFileSync(file, Buffer.from(data, "base64"));
            console.log(file);
        } finally {
            await driver.close();
        }
    }
} finally {
    await server.stop();
    fs.rmSync(lists, { recursive: true, force: true });
}

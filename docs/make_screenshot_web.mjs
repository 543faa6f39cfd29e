// SPDX-License-Identifier: GPL-3.0-or-later
// Makes the browser build's screenshots in docs/ from the real page (build/web/site), served
// on 127.0.0.1 with the README's example lists and driven as a user drives it:
//
//   docs/screenshot-web-chromium.png, -firefox.png, -webkit.png
//                           the window with the worked example, at a desktop's size, in each
//                           engine (Chromium, Firefox ESR, WebKitGTK: Safari's engine family)
//   docs/screenshot-web-phone.png, -phone-list.png
//                           Chromium as a phone in portrait (390 CSS pixels wide, touch): the
//                           touch layout with the worked example, and the deed's list opened
//                           with a tap
//   docs/screenshot-web-ipad.png, -ipad-landscape.png
//                           Chromium as an iPad (820 × 1180 CSS pixels, touch) upright and
//                           turned, with the worked example picked by taps
//   docs/screenshot-web-lists.png, -lists-phone.png, -lists-ipad.png, -lists-qr.png
//                           the "Ordlister" dialog at a desktop (1024 × 768, a mouse), on the
//                           phone and on the iPad; the QR code of its link to share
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
import { clickArrow, openList, pickOption, pickWithKeys, pointOf, settle, start } from "../tests/web/page.mjs";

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
        // The page as far down as the window goes: the rest of a tall screen is empty page.
        const shoot = async (driver, name, extra = 0) => {
            const [width, height] = await driver.eval("(r => [document.documentElement.clientWidth, " +
                "Math.ceil(r.bottom)])(document.getElementById('form').getBoundingClientRect())");
            const { data } = await driver.cdp("Page.captureScreenshot",
                { format: "png", clip: { x: 0, y: 0, width, height: height + extra, scale: 1 } });
            const file = path.join(DOCS, name);
            fs.writeFileSync(file, Buffer.from(data, "base64"));
            console.log(file);
        };
        const phone = await launch("chromium", { lang: "nb-NO", touch: { width: 390, height: 844 } });
        try {
            await start(phone, server);
            await fillExample(phone, "tap");
            await shoot(phone, "screenshot-web-phone.png");
            await phone.eval("scrollTo(0, 0)");
            await clickArrow(phone, "ComboBox6", "tap");
            await phone.waitFor("!document.getElementById('ComboBox6-list').hidden", "the list to open");
            await settle(phone);
            await shoot(phone, "screenshot-web-phone-list.png");
        } finally {
            await phone.close();
        }
        const ipad = await launch("chromium", { lang: "nb-NO", touch: { width: 820, height: 1180 } });
        try {
            await start(ipad, server);
            await fillExample(ipad, "tap");
            await shoot(ipad, "screenshot-web-ipad.png", 8);
            await ipad.setViewport({ width: 1180, height: 820 });
            await settle(ipad);
            await shoot(ipad, "screenshot-web-ipad-landscape.png", 8);
        } finally {
            await ipad.close();
        }
        // The "Ordlister" dialog at a desktop, on a phone and on an iPad, and its QR code.
        const lists = async (driver, name, how) => {
            await start(driver, server);
            await driver[how](...await pointOf(driver, "bar-lists"));
            await driver.waitFor("document.getElementById('lists')?.open", "the lists' dialog");
            await settle(driver);
            const file = path.join(DOCS, name);
            await driver.screenshot(file);
            console.log(file);
        };
        const desktop = await launch("chromium", { lang: "nb-NO", viewport: { width: 1024, height: 768 } });
        try {
            await lists(desktop, "screenshot-web-lists.png", "click");
            await desktop.click(...await pointOf(desktop, "links-share"));
            // Drawn and shown: the canvas is there, blank and hidden, before the link is made.
            await desktop.waitFor("(c => c && !c.closest('[hidden]') && c.getBoundingClientRect().width > 0)" +
                "(document.querySelector('#lists canvas'))", "the QR code");
            await desktop.eval("document.querySelector('#lists canvas').scrollIntoView({ block: 'center' })");
            await settle(desktop);
            const [x, y, width, height] = await desktop.eval("(r => [r.left - 16, r.top - 16, r.width + 32, r.height + 32])" +
                "(document.querySelector('#lists canvas').getBoundingClientRect())");
            const { data } = await desktop.cdp("Page.captureScreenshot", { format: "png", clip: { x, y, width, height, scale: 1 } });
            const file = path.join(DOCS, "screenshot-web-lists-qr.png");
            fs.writeFileSync(file, Buffer.from(data, "base64"));
            console.log(file);
        } finally {
            await desktop.close();
        }
        for (const [device, name] of [[{ width: 390, height: 844 }, "screenshot-web-lists-phone.png"],
            [{ width: 820, height: 1180 }, "screenshot-web-lists-ipad.png"]]) {
            const driver = await launch("chromium", { lang: "nb-NO", touch: device });
            try {
                await lists(driver, name, "tap");
            } finally {
                await driver.close();
            }
        }
    }
} finally {
    await server.stop();
    fs.rmSync(lists, { recursive: true, force: true });
}

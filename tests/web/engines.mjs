// SPDX-License-Identifier: GPL-3.0-or-later
// One small driver for the three browser engines, so that every scenario is written once:
// Chromium over CDP and Firefox over WebDriver BiDi (both through puppeteer-core, which never
// downloads a browser), WebKitGTK over classic W3C WebDriver (WebKitWebDriver driving its
// MiniBrowser on an Xvfb display of our own). Every input is a trusted event of the engine:
// nothing is dispatched from page script, since the page's rules hang on beforeinput.
//
// launch(engine, {lang, viewport, touch}) gives a driver:
//   goto(url), eval(expression) (awaited in the page, the value JSON-copied back),
//   waitFor(expression, what, ms), click(x, y), tap(x, y), press("Ctrl+A"), type(text),
//   wheel(x, y, dy), setViewport({width, height}), screenshot(path), close(); Chromium also
//   has cdp(method, params), softKeyboard(text), compose(parts, committed), axNode(id),
//   axLive(id) and reload().
// touch: true (an iPad in portrait) or {width, height, mobileViewport, deviceScaleFactor}: a
// touch screen (by default two device pixels a CSS pixel in Chromium, one in Firefox), whose
// primary pointer is coarse. Chromium emulates the device (a mobile viewport, touch events);
// Firefox gets the preferences for it, and a mobile viewport (the page's <meta viewport>) only
// when mobileViewport is set, since Firefox then cannot be resized and is never narrower than
// 500 pixels. WebKitGTK emulates no touch.

import { spawn } from "node:child_process";
import { once } from "node:events";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const ENGINES = ["chromium", "firefox", "webkit"];

// Every wait on a browser is bounded: a browser that hangs fails the step that waited on it.
export const STEP_TIMEOUT_MS = 30_000;

export async function within(ms, what, promise) {
    let timer;
    const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
    });
    try {
        return await Promise.race([promise, timeout]);
    } finally {
        clearTimeout(timer);
    }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function firstExisting(candidates) {
    return candidates.find((candidate) => candidate && fs.existsSync(candidate));
}

// Where each engine's program is; null when it is not installed (the runner says so and fails).
export function findEngine(engine) {
    switch (engine) {
    case "chromium":
        return firstExisting([process.env.KVOTARIUM_CHROMIUM, "/usr/bin/chromium",
            "/usr/bin/chromium-browser"]) ?? null;
    case "firefox":
        return firstExisting([process.env.KVOTARIUM_FIREFOX, "/usr/bin/firefox-esr",
            "/usr/bin/firefox"]) ?? null;
    case "webkit": {
        const driver = firstExisting([process.env.KVOTARIUM_WEBKIT_DRIVER,
            "/usr/bin/WebKitWebDriver"]);
        const libdirs = ["/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"];
        const browser = firstExisting([process.env.KVOTARIUM_MINIBROWSER,
            ...libdirs.flatMap((dir) => [`${dir}/webkit2gtk-4.1/MiniBrowser`,
                `${dir}/webkit2gtk-4.0/MiniBrowser`, `${dir}/webkitgtk-6.0/MiniBrowser`])]);
        const xvfb = firstExisting(["/usr/bin/Xvfb"]);
        return driver && browser && xvfb ? { driver, browser, xvfb } : null;
    }
    default:
        throw new Error(`unknown engine '${engine}' (the engines: ${ENGINES.join(", ")})`);
    }
}

export function missingEngineMessage(engine) {
    const what = {
        chromium: "Chromium (/usr/bin/chromium; Debian packages chromium)",
        firefox: "Firefox (/usr/bin/firefox-esr; Debian package firefox-esr)",
        webkit: "WebKitWebDriver, MiniBrowser and Xvfb (Debian packages webkit2gtk-driver, xvfb)",
    }[engine];
    return `${engine}: not installed: ${what}`;
}

// puppeteer-core lives in a build folder (npm ci there), never in the source tree: found
// through KVOTARIUM_NODE_MODULES or NODE_PATH, which ES modules do not read by themselves.
export function nodeModulesDirs() {
    const here = path.dirname(fileURLToPath(import.meta.url));
    return [process.env.KVOTARIUM_NODE_MODULES, ...(process.env.NODE_PATH ?? "").split(path.delimiter),
        path.join(here, "../../build/web/node-tests/node_modules")].filter(Boolean);
}

let puppeteerModule;
const puppeteerBrowsers = new Set();
function puppeteer() {
    if (!puppeteerModule) {
        const dirs = nodeModulesDirs();
        const dir = dirs.find((candidate) => fs.existsSync(path.join(candidate, "puppeteer-core")));
        if (!dir) {
            throw new Error(`puppeteer-core is not installed in any of ${dirs.join(", ")}: ` +
                "npm ci in a build folder with tests/web/package.json (see tests/web/README.md)");
        }
        const module = createRequire(path.join(dir, "kvotarium.cjs"))("puppeteer-core");
        puppeteerModule = module.default ?? module;
    }
    return puppeteerModule;
}

// --- Keys -----------------------------------------------------------------------------------

// The named keys a scenario presses, with the key value of W3C WebDriver's key actions.
const WEBDRIVER_KEYS = {
    // Enter is the main keyboard's Return (U+E006); U+E007 would be the keypad's.
    Tab: "\uE004", Enter: "\uE006", Escape: "\uE00C", Backspace: "\uE003", Delete: "\uE017",
    ArrowUp: "\uE013", ArrowDown: "\uE015", ArrowLeft: "\uE012", ArrowRight: "\uE014",
    PageUp: "\uE00E", PageDown: "\uE00F", Home: "\uE011", End: "\uE010", F4: "\uE034",
    Shift: "\uE008", Control: "\uE009", Alt: "\uE00A",
};
const MODIFIER_NAMES = { Ctrl: "Control", Control: "Control", Alt: "Alt", Shift: "Shift" };

// "Ctrl+A", "Alt+ArrowDown", "Shift+Tab" -> {modifiers: ["Control"], key: "a"}. A letter with a
// modifier is its lower-case key: Ctrl+A is the A key, not a capital.
export function parseChord(chord) {
    const parts = chord.split("+");
    const keyName = parts.pop();
    const modifiers = parts.map((part) => {
        if (!MODIFIER_NAMES[part]) throw new Error(`unknown modifier '${part}' in '${chord}'`);
        return MODIFIER_NAMES[part];
    });
    const key = keyName.length === 1 ? keyName.toLowerCase() : keyName;
    if (key.length > 1 && !WEBDRIVER_KEYS[key]) throw new Error(`unknown key '${keyName}'`);
    return { modifiers, key };
}

// The physical key of a typed character on a Norwegian keyboard, for the code and keyCode of
// Chromium's key events (a page may look at either; æøå have keys of their own there).
function physicalKey(character) {
    const lower = character.toLowerCase();
    if (/^[a-z]$/.test(lower)) return { code: `Key${lower.toUpperCase()}`, keyCode: lower.toUpperCase().charCodeAt(0) };
    if (/^[0-9]$/.test(character)) return { code: `Digit${character}`, keyCode: character.charCodeAt(0) };
    const keys = {
        " ": ["Space", 32], ",": ["Comma", 188], ".": ["Period", 190], "-": ["Slash", 189],
        "æ": ["Quote", 222], "ø": ["Semicolon", 192], "å": ["BracketLeft", 221],
        "é": ["", 0], "#": ["Backslash", 220], "<": ["IntlBackslash", 226],
    };
    const [code, keyCode] = keys[lower] ?? ["", 0];
    return { code, keyCode };
}

const needsShift = (character) => character !== character.toLowerCase();

// --- Chromium and Firefox, through puppeteer-core --------------------------------------------

const IPAD_USER_AGENT = "Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15 " +
    "(KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1";
const PHONE_USER_AGENT = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 " +
    "(KHTML, like Gecko) Chrome/126.0.0.0 Mobile Safari/537.36";
const IPAD = { width: 820, height: 1180 };

// A touch screen's size and kind: below 600 pixels wide a phone, else a tablet.
export function touchDevice(touch) {
    if (!touch) return null;
    const device = touch === true ? { ...IPAD } : { ...touch };
    device.userAgent = Math.min(device.width, device.height) < 600 ? PHONE_USER_AGENT : IPAD_USER_AGENT;
    return device;
}

// Firefox's preferences for a touch screen: a coarse primary pointer (PointerCapabilities:
// 1 is coarse, no hover), touch events, and the page's viewport as a phone reads it.
function firefoxTouchPrefs(device) {
    return device ? {
        "ui.primaryPointerCapabilities": 1,
        "ui.allPointerCapabilities": 1,
        "dom.w3c_touch_events.enabled": 1,
        "dom.meta-viewport.enabled": !!device.mobileViewport,
    } : {};
}

async function launchPuppeteer(engine, options) {
    const executablePath = findEngine(engine);
    if (!executablePath) throw new Error(missingEngineMessage(engine));
    const { lang, viewport } = options;
    const device = touchDevice(options.touch);
    const pptr = puppeteer();
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), `kv-web-${engine}-`));
    let browser;
    if (engine === "chromium") {
        const args = ["--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--disable-extensions",
            // Headless, only this sets navigator.language and Accept-Language.
            `--accept-lang=${lang}`, `--lang=${lang}`];
        if (process.getuid?.() === 0) args.push("--no-sandbox");
        browser = await within(60_000, "starting Chromium", pptr.launch({
            executablePath, headless: true, args, userDataDir, pipe: true,
            protocolTimeout: STEP_TIMEOUT_MS, timeout: 60_000, handleSIGINT: false,
            handleSIGTERM: false, handleSIGHUP: false, defaultViewport: null,
        }));
    } else {
        // With a mobile viewport the window's size is given at the start: Firefox does not
        // survive a viewport set over BiDi then.
        const size = device?.mobileViewport ? [`--width=${device.width}`, `--height=${device.height}`] : [];
        browser = await within(60_000, "starting Firefox", pptr.launch({
            browser: "firefox", executablePath, headless: true, userDataDir, args: size,
            protocolTimeout: STEP_TIMEOUT_MS, timeout: 60_000, handleSIGINT: false,
            handleSIGTERM: false, handleSIGHUP: false, defaultViewport: null,
            extraPrefsFirefox: {
                "intl.accept_languages": lang,
                "intl.locale.requested": lang,
                "browser.shell.checkDefaultBrowser": false,
                "app.update.enabled": false,
                "datareporting.policy.dataSubmissionEnabled": false,
                "toolkit.telemetry.enabled": false,
                ...firefoxTouchPrefs(device),
            },
            env: { ...process.env, LANG: localeOf(lang), LC_ALL: localeOf(lang) },
        }));
    }
    puppeteerBrowsers.add(browser);
    const pages = await browser.pages();
    const page = pages[0] ?? await browser.newPage();
    page.setDefaultTimeout(STEP_TIMEOUT_MS);
    page.setDefaultNavigationTimeout(STEP_TIMEOUT_MS);
    const consoleLines = [];
    page.on("console", (message) => consoleLines.push(`${message.type()}: ${message.text()}`));
    page.on("pageerror", (error) => consoleLines.push(`page error: ${error.message}`));
    // A page's own alert() (never the program's, which uses its dialog) would block every
    // later step; it is recorded and dismissed, and the scenario that cares reads the record.
    const alerts = [];
    page.on("dialog", async (dialog) => {
        alerts.push(dialog.message());
        await dialog.dismiss().catch(() => {});
    });

    let cdp = null;
    // Chromium's device: a mobile viewport at twice the pixels, with touch (and so a coarse
    // pointer); setViewport keeps it, as a turned screen does.
    const emulated = (size) => ({ width: size.width, height: size.height, deviceScaleFactor: device.deviceScaleFactor ?? 2,
        isMobile: true, hasTouch: true });
    if (engine === "chromium") {
        cdp = await page.createCDPSession();
        if (device) {
            await page.emulate({ viewport: emulated(device), userAgent: device.userAgent });
            await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
            await cdp.send("Emulation.setEmitTouchEventsForMouse", { enabled: true, configuration: "mobile" });
        }
    }
    if (!device) await page.setViewport(viewport);
    else if (engine === "firefox" && !device.mobileViewport) {
        await page.setViewport({ width: device.width, height: device.height,
            deviceScaleFactor: device.deviceScaleFactor ?? 1 });
    }

    const modifierBits = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };
    async function cdpTypeCharacter(character) {
        // puppeteer's keyboard.type() sends no keydown for a character it has no key for (å);
        // a real keyboard always does, so the whole key stroke is sent here.
        const { code, keyCode } = physicalKey(character);
        const shift = needsShift(character);
        if (shift) {
            await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Shift",
                code: "ShiftLeft", windowsVirtualKeyCode: 16, modifiers: 8 });
        }
        const modifiers = shift ? 8 : 0;
        await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: character, code,
            windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, text: character,
            unmodifiedText: character.toLowerCase(), modifiers });
        await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: character, code,
            windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, modifiers });
        if (shift) {
            await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Shift",
                code: "ShiftLeft", windowsVirtualKeyCode: 16, modifiers: 0 });
        }
    }

    const driver = {
        engine,
        lang,
        consoleLines,
        alerts,
        async goto(url) {
            await within(STEP_TIMEOUT_MS, `loading ${url}`, page.goto(url, { waitUntil: "load" }));
        },
        async reload() {
            await within(STEP_TIMEOUT_MS, "reloading", page.reload({ waitUntil: "load" }));
        },
        async eval(expression) {
            const json = await within(STEP_TIMEOUT_MS, `evaluating ${expression.slice(0, 80)}`,
                page.evaluate(`(async () => JSON.stringify(await (${expression})))()`));
            return json === undefined ? undefined : JSON.parse(json);
        },
        async click(x, y) {
            await within(STEP_TIMEOUT_MS, "a click", page.mouse.click(x, y));
        },
        async tap(x, y) {
            if (!device) throw new Error("tap needs the touch profile");
            await within(STEP_TIMEOUT_MS, "a tap", page.touchscreen.tap(x, y));
        },
        async press(chord) {
            const { modifiers, key } = parseChord(chord);
            await within(STEP_TIMEOUT_MS, `the key ${chord}`, (async () => {
                if (engine === "chromium" && key.length === 1) {
                    // A letter with Ctrl: puppeteer knows the key, but the editing command
                    // comes from the key's code, which it sets; text stays empty under Ctrl.
                    let bits = 0;
                    for (const modifier of modifiers) {
                        bits |= modifierBits[modifier];
                        await page.keyboard.down(modifier);
                    }
                    const { code, keyCode } = physicalKey(key);
                    await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key, code,
                        windowsVirtualKeyCode: keyCode, modifiers: bits,
                        commands: chord === "Ctrl+A" ? ["selectAll"] : chord === "Ctrl+C" ? ["copy"] : [] });
                    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key, code,
                        windowsVirtualKeyCode: keyCode, modifiers: bits });
                    for (const modifier of [...modifiers].reverse()) await page.keyboard.up(modifier);
                    return;
                }
                // Over BiDi a key goes by its WebDriver value: puppeteer's own name "Enter" would
                // be the keypad's.
                const value = (name) => engine === "firefox" && name.length > 1 ? WEBDRIVER_KEYS[name] : name;
                for (const modifier of modifiers) await page.keyboard.down(value(modifier));
                await page.keyboard.press(value(key));
                for (const modifier of [...modifiers].reverse()) await page.keyboard.up(value(modifier));
            })());
        },
        async type(text) {
            await within(STEP_TIMEOUT_MS, `typing ${JSON.stringify(text)}`, (async () => {
                for (const character of text) {
                    if (engine === "chromium") {
                        await cdpTypeCharacter(character);
                    } else if (needsShift(character)) {
                        await page.keyboard.down("Shift");
                        await page.keyboard.press(character);
                        await page.keyboard.up("Shift");
                    } else {
                        await page.keyboard.press(character);
                    }
                }
            })());
        },
        async wheel(x, y, dy) {
            await within(STEP_TIMEOUT_MS, "the wheel", (async () => {
                await page.mouse.move(x, y);
                await page.mouse.wheel({ deltaY: dy });
            })());
        },
        // Files picked in the file field matched by the selector (puppeteer's uploadFile: CDP's
        // DOM.setFileInputFiles, BiDi's input.setFiles), as the system's picker hands them over.
        async upload(selector, paths) {
            await within(STEP_TIMEOUT_MS, `picking ${paths.length} files`, (async () => {
                const field = await page.$(selector);
                if (!field) throw new Error(`no element ${selector}`);
                await field.uploadFile(...paths);
            })());
        },
        async setViewport(size) {
            if (device?.mobileViewport && engine === "firefox") {
                throw new Error("Firefox with a mobile viewport keeps the size it started with");
            }
            await within(STEP_TIMEOUT_MS, "resizing the viewport",
                page.setViewport(device && engine === "chromium" ? emulated(size) : size));
        },
        async screenshot(file) {
            await within(STEP_TIMEOUT_MS, "a screenshot", page.screenshot({ path: file }));
        },
        async elementScreenshot(selector, file) {
            await within(STEP_TIMEOUT_MS, `a screenshot of ${selector}`, (async () => {
                const found = await page.$(selector);
                if (!found) throw new Error(`no element ${selector}`);
                await found.screenshot({ path: file });
            })());
        },
        async close() {
            const process_ = browser.process();
            await within(15_000, `closing ${engine}`, browser.close()).catch(() => {
                process_?.kill("SIGKILL");
            });
            puppeteerBrowsers.delete(browser);
            fs.rmSync(userDataDir, { recursive: true, force: true, maxRetries: 3 });
        },
    };
    if (engine === "chromium") {
        Object.assign(driver, {
            async cdp(method, params = {}) {
                return within(STEP_TIMEOUT_MS, method, cdp.send(method, params));
            },
            // An on-screen keyboard: its keydown has keyCode 229 and no key, the text comes
            // after as an insertion.
            async softKeyboard(text) {
                await within(STEP_TIMEOUT_MS, "the on-screen keyboard", (async () => {
                    for (const character of text) {
                        await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown",
                            key: "Unidentified", code: "", windowsVirtualKeyCode: 229 });
                        await cdp.send("Input.insertText", { text: character });
                        await cdp.send("Input.dispatchKeyEvent", { type: "keyUp",
                            key: "Unidentified", code: "", windowsVirtualKeyCode: 229 });
                    }
                })());
            },
            // A composition (an input method): each part shown as composing text, then the
            // committed text inserted, which ends it.
            async compose(parts, committed) {
                await within(STEP_TIMEOUT_MS, "a composition", (async () => {
                    for (const part of parts) {
                        await cdp.send("Input.imeSetComposition", { text: part,
                            selectionStart: part.length, selectionEnd: part.length });
                    }
                    await cdp.send("Input.insertText", { text: committed });
                })());
            },
            // Files dragged from the system and dropped at a point: the browser's own drag
            // events, trusted, with the files in their data only at the drop.
            async dropFiles(x, y, files) {
                await within(STEP_TIMEOUT_MS, "a drop of files", (async () => {
                    const data = { items: [], files, dragOperationsMask: 1 };
                    for (const type of ["dragEnter", "dragOver", "drop"]) {
                        await cdp.send("Input.dispatchDragEvent", { type, x, y, data });
                    }
                })());
            },
            // The whole accessibility tree, and the node in it of the element with this id.
            async axTree(id) {
                const { result } = await cdp.send("Runtime.evaluate",
                    { expression: `document.getElementById(${JSON.stringify(id)})` });
                if (!result.objectId) throw new Error(`no element #${id}`);
                const { node } = await cdp.send("DOM.describeNode", { objectId: result.objectId });
                const { nodes } = await cdp.send("Accessibility.getFullAXTree");
                return { nodes, found: nodes.find((n) => n.backendDOMNodeId === node.backendNodeId) };
            },
            // The accessibility node of the element with this id: its role, name and
            // description as assistive technology gets them.
            async axNode(id) {
                const { found } = await this.axTree(id);
                if (!found) return null;
                return { role: found.role?.value ?? null, name: found.name?.value ?? null,
                    description: found.description?.value ?? null, ignored: found.ignored };
            },
            // A live region as assistive technology gets it: its role, its live property and
            // the text of its contents (the names of the text nodes under it, in order).
            async axLive(id) {
                const { found, nodes } = await this.axTree(id);
                if (!found) return null;
                const byId = new Map(nodes.map((n) => [n.nodeId, n]));
                const texts = [];
                const walk = (n) => {
                    if (n.role?.value === "StaticText") texts.push(n.name?.value ?? "");
                    else for (const child of n.childIds ?? []) if (byId.has(child)) walk(byId.get(child));
                };
                walk(found);
                const live = found.properties?.find((p) => p.name === "live")?.value?.value ?? null;
                return { role: found.role?.value ?? null, live, text: texts.join(""), ignored: found.ignored };
            },
        });
    }
    return driver;
}

function localeOf(lang) {
    return lang === "nb-NO" ? "nb_NO.UTF-8" : "en_US.UTF-8";
}

// --- The processes this module started ----------------------------------------------------

// Each is started in a process group of its own (detached), so that it can be ended with
// everything it started (MiniBrowser and WebKit's helper processes under the driver), and
// nothing else.
const started = new Set();

function startProcess(binary, args, options) {
    const child = spawn(binary, args, { ...options, detached: true });
    started.add(child);
    child.on("exit", () => started.delete(child));
    return child;
}

function signalGroup(child, signal) {
    try {
        process.kill(-child.pid, signal);
    } catch {
        // Already gone.
    }
}

async function stopProcess(child, what) {
    if (!child) return;
    if (child.exitCode === null && child.signalCode === null) {
        signalGroup(child, "SIGTERM");
        await within(10_000, `stopping ${what}`, once(child, "exit")).catch(() => {});
    }
    // The group's other members (a browser under its driver) go with it.
    signalGroup(child, "SIGKILL");
}

// For a run that ends early (its time-out): whatever is left of ours, at once.
export function killStrays() {
    for (const child of started) signalGroup(child, "SIGKILL");
    for (const browser of puppeteerBrowsers) browser.process()?.kill("SIGKILL");
}

// --- WebKitGTK, through W3C WebDriver classic --------------------------------------------------

// A free local port: the driver takes no port 0. Between this and the driver binding it another
// program could take it; the driver then exits at once and the launch says so.
async function freePort() {
    const server = net.createServer();
    server.listen(0, "127.0.0.1");
    await once(server, "listening");
    const { port } = server.address();
    server.close();
    await once(server, "close");
    return port;
}

// An X server of our own on a display it picks itself (-displayfd), so that two runs never share
// one and none is taken from another developer.
async function startXvfb(binary) {
    const xvfb = startProcess(binary, ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
        "tcp", "-noreset"], { stdio: ["ignore", "ignore", "pipe", "pipe"] });
    let stderr = "";
    xvfb.stderr.on("data", (chunk) => { stderr += chunk; });
    let number = "";
    const display = await within(20_000, "starting Xvfb", new Promise((resolve, reject) => {
        xvfb.stdio[3].on("data", (chunk) => {
            number += chunk;
            if (number.includes("\n")) resolve(`:${number.trim()}`);
        });
        xvfb.on("exit", (code) => reject(new Error(`Xvfb exited (${code}): ${stderr}`)));
    })).catch((error) => { signalGroup(xvfb, "SIGKILL"); throw error; });
    return { display, process: xvfb };
}

class WebDriverClient {
    constructor(base) {
        this.base = base;
        this.session = null;
    }

    async request(method, route, body, ms = STEP_TIMEOUT_MS) {
        const url = this.base + route;
        const response = await fetch(url, {
            method,
            headers: body === undefined ? {} : { "content-type": "application/json; charset=utf-8" },
            body: body === undefined ? undefined : JSON.stringify(body),
            signal: AbortSignal.timeout(ms),
        }).catch((error) => {
            throw new Error(`WebDriver ${method} ${route}: ${error.name === "TimeoutError"
                ? `no answer within ${ms} ms` : error.message}`);
        });
        const answer = await response.json();
        if (!response.ok || answer.value?.error) {
            throw new Error(`WebDriver ${method} ${route}: ${answer.value?.error}: ${answer.value?.message}`);
        }
        return answer.value;
    }

    // A command of the session: route is relative to it ("" for the session itself).
    command(method, route, body, ms) {
        return this.request(method, `/session/${this.session}${route}`, body, ms);
    }
}

async function launchWebKit(options) {
    const found = findEngine("webkit");
    if (!found) throw new Error(missingEngineMessage("webkit"));
    const { lang, viewport, touch } = options;
    if (touch) throw new Error("WebKitGTK emulates no touch screen");
    const xvfb = await startXvfb(found.xvfb);
    let driverProcess;
    const cleanup = async () => {
        await stopProcess(driverProcess, "WebKitWebDriver");
        await stopProcess(xvfb.process, "Xvfb");
    };
    try {
        const port = await freePort();
        const locale = localeOf(lang);
        // The page's language comes from the locale, which the browser takes from the
        // environment: LANGUAGE would outrank it, so it goes.
        const env = { ...process.env, DISPLAY: xvfb.display, LANG: locale, LC_ALL: locale };
        // A screen of more device pixels: GTK scales the whole window by a whole number.
        const scale = viewport?.deviceScaleFactor ?? 1;
        if (scale !== 1) {
            if (!Number.isInteger(scale)) throw new Error(`WebKitGTK scales by whole numbers, not ${scale}`);
            env.GDK_SCALE = String(scale);
        }
        delete env.LANGUAGE;
        delete env.WAYLAND_DISPLAY;
        driverProcess = startProcess(found.driver, [`--port=${port}`], { env, stdio: ["ignore", "pipe", "pipe"] });
        let driverLog = "";
        driverProcess.stdout.on("data", (chunk) => { driverLog += chunk; });
        driverProcess.stderr.on("data", (chunk) => { driverLog += chunk; });
        const client = new WebDriverClient(`http://127.0.0.1:${port}`);
        // Ready when its status answers; an early exit (the port taken) fails at once.
        await within(20_000, "starting WebKitWebDriver", (async () => {
            for (;;) {
                if (driverProcess.exitCode !== null) {
                    throw new Error(`WebKitWebDriver exited (${driverProcess.exitCode}): ${driverLog}`);
                }
                try {
                    await client.request("GET", "/status", undefined, 2_000);
                    return;
                } catch {
                    await sleep(100);
                }
            }
        })());
        const created = await client.request("POST", "/session", {
            capabilities: { alwaysMatch: {
                browserName: "MiniBrowser",
                "webkitgtk:browserOptions": { binary: found.browser, args: ["--automation"] },
                timeouts: { script: STEP_TIMEOUT_MS, pageLoad: STEP_TIMEOUT_MS, implicit: 0 },
                unhandledPromptBehavior: "dismiss and notify",
            } },
        }, 60_000);
        client.session = created.sessionId;
        const driver = makeWebDriverDriver(client, lang, async () => {
            await client.command("DELETE", "", undefined, 15_000).catch(() => {});
            await cleanup();
        });
        await driver.setViewport(viewport);
        return driver;
    } catch (error) {
        await cleanup();
        throw error;
    }
}

function makeWebDriverDriver(client, lang, shutdown) {
    const keyActions = (values) => ({ type: "key", id: "keyboard", actions: values });
    const perform = (what, actions) => within(STEP_TIMEOUT_MS, what, (async () => {
        await client.command("POST", "/actions", { actions });
        await client.command("DELETE", "/actions");
    })());
    const driver = {
        engine: "webkit",
        lang,
        consoleLines: [],
        alerts: [],
        async goto(url) {
            await client.command("POST", "/url", { url });
        },
        async reload() {
            await client.command("POST", "/refresh", {});
        },
        async eval(expression) {
            const script = "const done = arguments[arguments.length - 1];" +
                `Promise.resolve().then(async () => JSON.stringify(await (${expression})))` +
                ".then((json) => done({ json }), (error) => done({ error: String(error && error.stack || error) }));";
            const result = await client.command("POST", "/execute/async", { script, args: [] });
            if (result.error) throw new Error(`in the page: ${result.error}`);
            return result.json === undefined ? undefined : JSON.parse(result.json);
        },
        async setViewport({ width, height }) {
            // WebDriver sizes the window, not the page: the window's frame is added after one
            // look at how much of it the page got.
            await client.command("POST", "/window/rect", { x: 0, y: 0, width, height });
            for (let attempt = 0; attempt < 3; attempt++) {
                const inner = await driver.eval("[innerWidth, innerHeight]");
                if (inner[0] === width && inner[1] === height) return;
                const rect = await client.command("GET", "/window/rect");
                await client.command("POST", "/window/rect", { x: 0, y: 0,
                    width: rect.width + width - inner[0], height: rect.height + height - inner[1] });
            }
        },
        async click(x, y) {
            await perform("a click", [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
                actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport", duration: 0 },
                    { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }]);
        },
        async tap() {
            throw new Error("tap needs a touch screen, which WebKitGTK does not emulate");
        },
        async press(chord) {
            const { modifiers, key } = parseChord(chord);
            const value = key.length === 1 ? key : WEBDRIVER_KEYS[key];
            const codes = modifiers.map((modifier) => WEBDRIVER_KEYS[modifier]);
            await perform(`the key ${chord}`, [keyActions([
                ...codes.map((code) => ({ type: "keyDown", value: code })),
                { type: "keyDown", value }, { type: "keyUp", value },
                ...codes.reverse().map((code) => ({ type: "keyUp", value: code })),
            ])]);
        },
        async type(text) {
            const actions = [];
            for (const character of text) {
                // WebKitGTK makes a key of the character and then applies the modifiers: with
                // Shift held, a capital it has no key for on its map (Ø, Æ, Å) comes out as an
                // "Unidentified" key with no text. So those go without Shift; A to Z keep it.
                const shift = needsShift(character) && /[A-Z]/.test(character);
                if (shift) actions.push({ type: "keyDown", value: WEBDRIVER_KEYS.Shift });
                actions.push({ type: "keyDown", value: character }, { type: "keyUp", value: character });
                if (shift) actions.push({ type: "keyUp", value: WEBDRIVER_KEYS.Shift });
            }
            await perform(`typing ${JSON.stringify(text)}`, [keyActions(actions)]);
        },
        async wheel(x, y, dy) {
            await perform("the wheel", [{ type: "wheel", id: "wheel", actions: [{ type: "scroll",
                x: Math.round(x), y: Math.round(y), deltaX: 0, deltaY: dy, origin: "viewport" }] }]);
        },
        // WebDriver's Element Send Keys on a file field: the paths, one a line.
        async upload(selector, paths) {
            const found = await client.command("POST", "/element", { using: "css selector", value: selector });
            const id = found["element-6066-11e4-a52e-4f735466cecf"];
            await client.command("POST", `/element/${id}/value`, { text: paths.join("\n") });
        },
        async screenshot(file) {
            const data = await client.command("GET", "/screenshot");
            fs.writeFileSync(file, Buffer.from(data, "base64"));
        },
        async elementScreenshot(selector, file) {
            const found = await client.command("POST", "/element", { using: "css selector", value: selector });
            const data = await client.command("GET", `/element/${found["element-6066-11e4-a52e-4f735466cecf"]}/screenshot`);
            fs.writeFileSync(file, Buffer.from(data, "base64"));
        },
        async close() {
            await shutdown();
        },
    };
    return driver;
}

// --- Both --------------------------------------------------------------------------------------

export async function launch(engine, { lang = "nb-NO", viewport = { width: 800, height: 400 },
    touch = false } = {}) {
    if (!["nb-NO", "en-US"].includes(lang)) throw new Error(`no locale for the language ${lang}`);
    const driver = engine === "webkit"
        ? await launchWebKit({ lang, viewport, touch })
        : await launchPuppeteer(engine, { lang, viewport, touch });
    // Polls an expression in the page until it is true (or truthy): the program answers input
    // in its own time, and a fixed sleep would be either slow or flaky.
    driver.waitFor = async (expression, what = expression, ms = 15_000) => {
        const deadline = Date.now() + ms;
        let last;
        for (;;) {
            try {
                last = await driver.eval(expression);
                if (last) return last;
            } catch (error) {
                last = error.message;
            }
            if (Date.now() > deadline) throw new Error(`waited ${ms} ms for ${what}; last: ${JSON.stringify(last)}`);
            await sleep(50);
        }
    };
    return driver;
}

// Runs a runner's main to the process's end, bounded as a whole: a browser that hangs past
// every step's own limit still ends the run. Every browser this process started is ended
// whatever the outcome; main's result is the exit code.
export function runBounded(main, ms, what) {
    const watchdog = setTimeout(() => {
        console.log(`FAIL ${what} took longer than ${ms / 1000} s`);
        killStrays();
        process.exit(1);
    }, ms);
    watchdog.unref();
    main().then((code) => {
        killStrays();
        process.exit(code);
    }, (error) => {
        console.error(error.stack ?? String(error));
        killStrays();
        process.exit(1);
    });
}

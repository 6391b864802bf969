// The Linux side of the stand-in web-view runtime: the program's WebView2Loader.dll stand-in
// connects to this driver over loopback TCP (one JSON object per line) and the driver carries out
// what the program asks of its web view in headless Chromium, through the DevTools protocol, and
// reports Chromium's events back as the WebView2 events the program handles.
import { EventEmitter, once } from "node:events";
import { appendFileSync } from "node:fs";
import { createServer } from "node:net";
import { createInterface } from "node:readline";
import { webviewScript, BINDING } from "./webview-script.mjs";

const APP_HOST = "movra.localhost";
const E_FAIL = 0x80004005;

export class StandinDriver extends EventEmitter {
  // `browser(userDataFolder)` answers a running Chromium, starting one on the program's user data
  // folder when there is none (after a browser exit, or after the program that used it ended).
  // `refuseControllers`: how many controller creations fail before one succeeds. `userAgent`: the
  // runtime's own agent, instead of the Windows one made from Chromium's.
  static async start({ browser, log, refuseControllers = 0, userAgent }) {
    const server = createServer();
    server.listen(0, "127.0.0.1");
    await once(server, "listening");
    return new StandinDriver(server, browser, log, refuseControllers, userAgent);
  }

  constructor(server, browser, log, refuseControllers, userAgent) {
    super();
    this.server = server;
    this.browser = browser;
    this.log = log;
    this.refuseControllers = refuseControllers;
    this.userAgent = userAgent;
    this.links = [];
    server.on("connection", (socket) => {
      const link = new Link(socket, this);
      this.links.push(link);
      this.emit("link", link);
    });
  }

  get port() {
    return this.server.address().port;
  }

  // The newest connection of the program, once it has one.
  async link(timeoutMs = 60000) {
    if (this.links.length) return this.links.at(-1);
    const [link] = await withTimeout(once(this, "link"), timeoutMs, "the stand-in to connect");
    return link;
  }

  write(direction, message) {
    if (this.log) appendFileSync(this.log, `${direction} ${JSON.stringify(message).slice(0, 2000)}\n`);
  }

  async stop() {
    for (const link of this.links) link.socket.destroy();
    await new Promise((resolve) => this.server.close(resolve));
  }
}

// One connection of the stand-in: one environment of the program, and its web view's page.
export class Link extends EventEmitter {
  constructor(socket, driver) {
    super();
    this.socket = socket;
    this.driver = driver;
    this.records = new Map();
    this.received = [];
    this.sent = [];
    this.asked = [];
    this.filters = [];
    this.awaiting = new Map();
    this.nextId = 1;
    this.page = null;
    this.ready = null;
    this.documentStatus = 0;
    this.navigating = false;
    this.openedWindows = [];
    this.closed = false;
    this.queue = Promise.resolve();
    // A program that ends resets its connection; readline passes the socket's error on.
    createInterface({ input: socket })
      .on("line", (line) => this.receive(line))
      .on("error", () => undefined);
    socket.on("close", () => {
      this.closed = true;
      this.endBrowser();
      for (const settle of this.awaiting.values()) settle({ lost: true });
      this.awaiting.clear();
      this.emit("closed");
    });
    socket.on("error", () => undefined);
  }

  // The program has ended: its browser ends too, unless a newer program of the same folder (one
  // that an update started) uses it already. The next program's browser starts on the same
  // profile once this one has stopped.
  endBrowser() {
    const chromium = this.chromium;
    if (!chromium || this.driver.links.some((link) => link !== this && !link.closed && link.chromium === chromium))
      return;
    chromium.stopping = true;
    chromium.stopped = chromium.stop();
  }

  send(message) {
    this.driver.write(">", message);
    this.sent.push(message);
    if (!this.socket.destroyed) this.socket.write(`${JSON.stringify(message)}\n`);
  }

  // Sends an event that the program answers, and answers its answer.
  ask(message) {
    const id = this.nextId++;
    const answered = new Promise((resolve) => this.awaiting.set(id, resolve));
    this.asked.push({ ...message, id });
    this.send({ ...message, id });
    return answered;
  }

  receive(line) {
    let message;
    try {
      message = JSON.parse(line);
    } catch {
      this.driver.write("!", { unreadable: line });
      return;
    }
    this.driver.write("<", message);
    this.received.push(message);
    this.emit("message", message);
    // Answers to the driver's own questions are taken at once: the work in the queue may wait
    // for them. Everything else is carried out strictly in the order it came.
    if (message.re !== undefined) {
      this.awaiting.get(message.re)?.(message);
      this.awaiting.delete(message.re);
      return;
    }
    this.queue = this.queue.then(() =>
      this.handle(message).catch((error) => {
        this.driver.write("!", { op: message.op, error: String(error) });
        if (message.id !== undefined) this.send({ re: message.id, ok: false, error: String(error) });
      }),
    );
  }

  async handle(message) {
    switch (message.op) {
      case "hello":
        this.hello = message;
        return;
      case "createController":
        if (this.driver.refuseControllers > 0) {
          this.driver.refuseControllers--;
          this.send({ re: message.id, ok: false, hresult: E_FAIL });
          return;
        }
        this.ready = this.openPage(message.bounds);
        await this.ready;
        this.send({ re: message.id, ok: true, userAgent: this.userAgent });
        return;
      case "record":
        this.records.set(message.key, message.value);
        this.emit("record", message.key, message.value);
        if (message.key === "bounds") await this.resize(message.value);
        if (message.key === "settings.UserAgent") await this.setUserAgent(message.value);
        return;
      case "addFilter":
        this.filters.push(filterOf(message.uri, message.context));
        return;
      case "close":
        this.records.set("closed", true);
        this.emit("record", "closed", true);
        return;
    }
    const page = await this.pageReady();
    switch (message.op) {
      case "addScript": {
        const { identifier } = await page.send("Page.addScriptToEvaluateOnNewDocument", {
          source: message.script,
        });
        this.send({ re: message.id, ok: true, scriptId: identifier });
        return;
      }
      // The navigation itself waits for the program's answers, which bypass the queue; so only
      // its start is awaited.
      case "navigate":
        page.send("Page.navigate", { url: message.url }).catch(() => undefined);
        return;
      case "reload":
        page.send("Page.reload", {}).catch(() => undefined);
        return;
      case "executeScript":
        this.send({ re: message.id, ok: true, resultJson: await this.evaluate(message.script) });
        return;
      case "postJson":
        await this.dispatch(`JSON.parse(${JSON.stringify(message.json)})`);
        return;
      case "postString":
        await this.dispatch(JSON.stringify(message.text));
        return;
      default:
        this.driver.write("!", { unknown: message.op });
    }
  }

  async pageReady() {
    if (!this.ready) throw new Error("no controller yet");
    return this.ready;
  }

  // The browser's first tab serves the first controller, so that chromedriver finds it where it
  // looks; later controllers get new tabs.
  async openPage(bounds) {
    const chromium = await this.driver.browser(this.records.get("environment.userDataFolder"));
    const browser = chromium.connection;
    const { targetInfos } = await browser.send("Target.getTargets");
    const taken = new Set(this.driver.links.map((link) => link.page?.targetId));
    let target = targetInfos.find(
      (info) => info.type === "page" && info.url === "about:blank" && !taken.has(info.targetId),
    )?.targetId;
    if (!target) ({ targetId: target } = await browser.send("Target.createTarget", { url: "about:blank" }));
    const page = await browser.attach(target);
    this.page = page;
    this.chromium = chromium;
    this.watch(page, chromium);
    await page.send("Runtime.addBinding", { name: BINDING });
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: webviewScript() });
    await page.send("Fetch.enable", { patterns: [{ urlPattern: "*", requestStage: "Request" }] });
    // Downloads are announced to the program (downloadStarting); none is ever saved.
    await browser.send("Browser.setDownloadBehavior", { behavior: "deny", eventsEnabled: true });
    // The tests' service listens on loopback, which Chromium keeps from other origins unless
    // allowed; the real service is a public one.
    await browser.send("Browser.grantPermissions", {
      origin: `http://${APP_HOST}`,
      permissions: ["loopbackNetwork"],
    });
    await holdNewTargets(browser);
    this.userAgent =
      this.driver.userAgent ?? windowsAgent((await browser.send("Browser.getVersion")).userAgent);
    await this.resize(bounds);
    await this.setUserAgent(this.records.get("settings.UserAgent") ?? this.userAgent);
    return page;
  }

  // The page sees the system that WebView2 runs on: Windows, in its agent and its platform.
  async setUserAgent(userAgent) {
    if (!this.page || typeof userAgent !== "string") return;
    await this.page.send("Emulation.setUserAgentOverride", { userAgent, platform: "Win32" });
  }

  watch(page, chromium) {
    const contexts = new Map();
    page.on("Runtime.executionContextCreated", ({ context }) => {
      contexts.set(context.id, context.auxData?.frameId);
    });
    page.on("Runtime.executionContextDestroyed", ({ executionContextId }) => {
      contexts.delete(executionContextId);
    });
    page.on("Runtime.executionContextsCleared", () => contexts.clear());
    // WebView2 raises WebMessageReceived for the top frame's messages only.
    page.on("Runtime.bindingCalled", ({ name, payload, executionContextId }) => {
      if (name !== BINDING || contexts.get(executionContextId) !== page.targetId) return;
      const { json, string, source } = JSON.parse(payload);
      this.send({ ev: "webMessage", source, json, string });
    });
    page.on("Fetch.requestPaused", (event) => {
      this.paused(page, event).catch((error) => this.driver.write("!", { paused: String(error) }));
    });
    page.on("Page.frameStoppedLoading", ({ frameId }) => {
      if (frameId !== page.targetId || !this.navigating) return;
      this.navigating = false;
      const httpStatus = this.documentStatus;
      this.send({ ev: "navigationCompleted", success: httpStatus >= 200 && httpStatus < 400, httpStatus });
    });
    page.on("Page.windowOpen", (event) => {
      this.openedWindows.push(event.url);
      this.emit("windowOpen", event);
    });
    page.on("Inspector.targetCrashed", () => this.send({ ev: "processFailed", kind: "renderExited" }));
    const browser = chromium.connection;
    browser.on("Browser.downloadWillBegin", (event) => {
      if (this.page === page) this.downloadStarting(browser, event).catch(() => undefined);
    });
    chromium.child.once("exit", () => {
      if (this.page === page && !this.closed) this.send({ ev: "processFailed", kind: "browserExited" });
    });
    browser.on("Target.attachedToTarget", ({ sessionId, targetInfo, waitingForDebugger }) => {
      if (waitingForDebugger && targetInfo.openerId === page.targetId && targetInfo.type === "page")
        this.newWindow(browser, sessionId, targetInfo).catch(() => undefined);
    });
  }

  // Every request of the page stops here: documents are navigations the program may refuse,
  // filtered ones are the program's to answer, and the app's origin never reaches the network.
  async paused(page, { requestId, request, resourceType, frameId }) {
    const topFrame = frameId === page.targetId;
    const document = resourceType === "Document";
    if (document) {
      const decision = await this.ask({
        ev: "navigationStarting",
        uri: request.url,
        userInitiated: false,
        redirected: false,
        topFrame,
      });
      if (decision.cancel || decision.lost) {
        await page.send("Fetch.failRequest", { requestId, errorReason: "Aborted" });
        if (topFrame) this.send({ ev: "navigationCompleted", success: false, httpStatus: 0 });
        return;
      }
    }
    if (document && topFrame) this.navigating = true;
    const setStatus = (status) => {
      if (document && topFrame) this.documentStatus = status;
    };
    if (this.filters.some((filter) => filter(request.url, resourceType))) {
      const answer = await this.ask({
        ev: "request",
        method: request.method,
        uri: request.url,
        headers: request.headers,
        resourceType,
        ...(request.postData !== undefined
          ? { bodyBase64: Buffer.from(request.postData).toString("base64") }
          : {}),
      });
      if (answer.lost) return;
      if (!answer.none) {
        setStatus(answer.status);
        await page.send("Fetch.fulfillRequest", {
          requestId,
          responseCode: answer.status,
          ...(answer.reason ? { responsePhrase: answer.reason } : {}),
          responseHeaders: headerList(answer.headers),
          body: answer.bodyBase64 ?? "",
        });
        return;
      }
    }
    setStatus(0);
    // Unanswered, the real runtime sends the request to the network; nothing listens for the app
    // origin there.
    if (new URL(request.url).hostname === APP_HOST) {
      await page.send("Fetch.failRequest", { requestId, errorReason: "ConnectionRefused" });
      return;
    }
    setStatus(200);
    await page.send("Fetch.continueRequest", { requestId });
  }

  // The new window waits for its debugger until the program has decided; a handled request opens
  // no window, so the new tab is closed again. It loads nothing meanwhile: the program serves its
  // origin to its own web view only.
  async newWindow(browser, sessionId, targetInfo) {
    const popup = browser.session(sessionId, targetInfo.targetId);
    popup.on("Fetch.requestPaused", ({ requestId }) => {
      popup.send("Fetch.failRequest", { requestId, errorReason: "Aborted" }).catch(() => undefined);
    });
    await popup.send("Fetch.enable", { patterns: [{ urlPattern: "*" }] });
    const uri = await this.windowOpened();
    await popup.send("Runtime.runIfWaitingForDebugger");
    const decision = await this.ask({ ev: "newWindow", uri });
    if (decision.handled || decision.lost)
      await browser.send("Target.closeTarget", { targetId: targetInfo.targetId });
  }

  // The address that the page asked a new window for (Page.windowOpen comes on the opener).
  async windowOpened() {
    if (this.openedWindows.length) return this.openedWindows.shift();
    const [event] = await withTimeout(once(this, "windowOpen"), 5000, "Page.windowOpen").catch(() => [{}]);
    this.openedWindows.shift();
    return event.url ?? "";
  }

  async downloadStarting(browser, { guid, url }) {
    const decision = await this.ask({ ev: "downloadStarting", uri: url });
    if (decision.cancel || decision.lost) await browser.send("Browser.cancelDownload", { guid }).catch(() => undefined);
  }

  async resize(bounds) {
    if (!this.page || !bounds) return;
    const width = (bounds.r ?? bounds.right) - (bounds.l ?? bounds.left);
    const height = (bounds.b ?? bounds.bottom) - (bounds.t ?? bounds.top);
    if (!(width > 0 && height > 0)) return;
    const browser = this.chromium.connection;
    const { windowId } = await browser.send("Browser.getWindowForTarget", { targetId: this.page.targetId });
    await browser.send("Browser.setWindowBounds", { windowId, bounds: { width, height } });
  }

  // ExecuteScript's result as WebView2 gives it: JSON text, "null" for what JSON cannot hold.
  async evaluate(script) {
    const page = await this.pageReady();
    const evaluated = await page
      .send("Runtime.evaluate", { expression: script, returnByValue: true })
      .catch(() => undefined);
    if (!evaluated) return "null";
    const { result, exceptionDetails } = evaluated;
    if (exceptionDetails || result.value === undefined) return "null";
    return JSON.stringify(result.value) ?? "null";
  }

  async dispatch(dataExpression) {
    const page = await this.pageReady();
    await page.send("Runtime.evaluate", {
      expression: `(() => {
        const webview = window.chrome && window.chrome.webview;
        if (webview) EventTarget.prototype.dispatchEvent.call(
          webview, new MessageEvent("message", { data: ${dataExpression} }));
      })()`,
    });
  }

  // Fault switches.
  // Page.crash has no answer: the renderer that would send it is gone.
  async crashRenderer() {
    const page = await this.pageReady();
    page.send("Page.crash").catch(() => undefined);
  }

  async exitBrowser() {
    await this.chromium.kill();
  }

  async reload() {
    const page = await this.pageReady();
    await page.send("Page.reload", {});
  }

  // The app's requests that were answered with no response, which sends them to the network.
  appRequestsLeftToNetwork() {
    return this.asked
      .filter((event) => event.ev === "request" && new URL(event.uri).hostname === APP_HOST)
      .filter((event) => this.received.some((message) => message.re === event.id && message.none))
      .map((event) => event.uri);
  }

  fault(name, on = true) {
    this.send({ ev: "fault", name, on });
  }

  // The newest value the program set for `key`, once it has set one.
  async record(key, timeoutMs = 15000) {
    if (this.records.has(key)) return this.records.get(key);
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const [name, value] = await withTimeout(once(this, "record"), deadline - Date.now(), `record ${key}`);
      if (name === key) return value;
    }
  }
}

// WebView2's own agent names Windows and the Edge release of its Chromium.
function windowsAgent(chromiumAgent) {
  const version = chromiumAgent.match(/Chrome\/([\d.]+)/)?.[1] ?? "0.0.0.0";
  return chromiumAgent
    .replace(/\([^)]*Linux[^)]*\)/, "(Windows NT 10.0; Win64; x64)")
    .replace("HeadlessChrome/", "Chrome/")
    .concat(` Edg/${version}`);
}

// New tabs wait until their opener's program has decided on them (Link.newWindow); any other new
// target goes on at once.
async function holdNewTargets(browser) {
  if (browser.holdsNewTargets) return;
  browser.holdsNewTargets = true;
  browser.on("Target.attachedToTarget", ({ sessionId, targetInfo, waitingForDebugger }) => {
    if (waitingForDebugger && !(targetInfo.type === "page" && targetInfo.openerId))
      browser.send("Runtime.runIfWaitingForDebugger", {}, sessionId).catch(() => undefined);
  });
  await browser.send("Target.setAutoAttach", {
    autoAttach: true,
    waitForDebuggerOnStart: true,
    flatten: true,
  });
}

// A WebView2 filter: `*` stands for any text; the context is a DevTools resource type or "All".
function filterOf(uri, context) {
  const pattern = new RegExp(`^${uri.split("*").map(escapeRegExp).join(".*")}$`);
  return (url, resourceType) =>
    pattern.test(url) && (!context || context === "All" || context === resourceType);
}

function escapeRegExp(text) {
  return text.replace(/[.+?^${}()|[\]\\]/g, "\\$&");
}

// "Name: value\r\n..." as the program passes headers to CreateWebResourceResponse.
function headerList(text = "") {
  return text
    .split(/\r?\n/)
    .filter((line) => line.includes(":"))
    .map((line) => {
      const colon = line.indexOf(":");
      return { name: line.slice(0, colon).trim(), value: line.slice(colon + 1).trim() };
    });
}

async function withTimeout(promise, timeoutMs, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), Math.max(timeoutMs, 0));
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

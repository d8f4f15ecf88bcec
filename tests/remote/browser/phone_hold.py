#!/usr/bin/env python3
"""Holds the buzzer of the phone page in a real, headless Chromium.

Usage: phone_hold.py URL HOLD_MS [--jitter MAX_MS]

Opens URL (the page with its key, on the loopback interface), chooses "Erster Spieler", waits
for the connection and a few of the server's pings, holds the big button for exactly HOLD_MS
(the events' own time stamps, given through the DevTools protocol) and
prints one line of JSON: the hold as the page measured it from the events' own time stamps
(holdUs), and the press-to-paint delays on the page (paintMs, for the figures).

With --jitter every chunk between the browser and the server goes through a proxy of this
script's own on the loopback interface that delays it by a random 0..MAX_MS, in order (as TCP
keeps it), both ways.

Exits 77 when Chromium, its driver or Selenium is missing. Every wait is bounded.
"""
import asyncio
import json
import random
import shutil
import sys
import threading
import time
import urllib.parse

SKIP = 77


def start_proxy(target_host, target_port, max_ms):
    """A delaying TCP proxy on 127.0.0.1 in a thread of its own; returns its port."""
    loop = asyncio.new_event_loop()
    ready = threading.Event()
    port = []

    async def pump(reader, writer):
        due = 0.0
        queue = asyncio.Queue()

        async def sender():
            while True:
                when, data = await queue.get()
                if data is None:
                    break
                delay = when - loop.time()
                if delay > 0:
                    await asyncio.sleep(delay)
                writer.write(data)
                await writer.drain()
            writer.close()

        task = loop.create_task(sender())
        try:
            while True:
                data = await reader.read(65536)
                if not data:
                    break
                due = max(due, loop.time() + random.uniform(0, max_ms) / 1000.0)
                await queue.put((due, data))
        except ConnectionError:
            pass
        await queue.put((due, None))
        await task

    async def handle(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection(target_host, target_port)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pump(client_reader, server_writer), pump(server_reader, client_writer),
                             return_exceptions=True)

    async def main():
        server = await asyncio.start_server(handle, "127.0.0.1", 0)
        port.append(server.sockets[0].getsockname()[1])
        ready.set()
        async with server:
            await server.serve_forever()

    threading.Thread(target=lambda: loop.run_until_complete(main()), daemon=True).start()
    if not ready.wait(10):
        raise SystemExit("the proxy did not start")
    return port[0]


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    url, hold_ms = sys.argv[1], int(sys.argv[2])
    jitter = int(sys.argv[4]) if len(sys.argv) >= 5 and sys.argv[3] == "--jitter" else 0

    browser = shutil.which("chromium")
    driver = shutil.which("chromedriver")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
    except ImportError:
        browser = None
    if not browser or not driver:
        print("Chromium, chromedriver or Selenium missing", file=sys.stderr)
        return SKIP

    parts = urllib.parse.urlsplit(url)
    if parts.hostname not in ("127.0.0.1", "::1"):
        raise SystemExit("only the loopback interface")
    if jitter:
        port = start_proxy(parts.hostname, parts.port, jitter)
        url = urllib.parse.urlunsplit((parts.scheme, "127.0.0.1:%d" % port, parts.path, "", ""))

    options = webdriver.ChromeOptions()
    options.binary_location = browser
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-extensions", "--disable-background-networking",
                "--window-size=480,800"):
        options.add_argument(arg)
    chrome = webdriver.Chrome(service=Service(driver), options=options)
    try:
        chrome.set_page_load_timeout(30)
        chrome.get(url)
        wait = WebDriverWait(chrome, 20)
        chrome.find_element(By.ID, "first").click()
        wait.until(lambda c: c.execute_script("return window.wirbelix.connected"))
        # A few pings, so the server knows the page's clock.
        time.sleep(2.5 if jitter else 1.5)
        # Press to paint: when the charging bar's first frame is painted after the press.
        chrome.execute_script("""
            window.wirbelix.paints = [];
            document.getElementById('buzzer').addEventListener('pointerdown', function (e) {
              var t = e.timeStamp;
              requestAnimationFrame(function () { requestAnimationFrame(function (p) {
                window.wirbelix.paints.push(p - t); }); });
            });""")
        # The press and the release go in through the DevTools protocol with their own time
        # stamps, which become the events' time stamps: the hold on the page is exactly
        # HOLD_MS however busy the machine is. The release is sent once that time has passed.
        box = chrome.execute_script(
            "var r = document.getElementById('buzzer').getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2];")
        mouse = {"x": box[0], "y": box[1], "button": "left", "clickCount": 1}
        pressed = time.time()
        chrome.execute_cdp_cmd("Input.dispatchMouseEvent", dict(mouse, type="mousePressed", timestamp=pressed))
        time.sleep(max(0.0, pressed + hold_ms / 1000.0 - time.time()) + 0.005)
        chrome.execute_cdp_cmd("Input.dispatchMouseEvent",
                               dict(mouse, type="mouseReleased", timestamp=pressed + hold_ms / 1000.0))
        wait.until(lambda c: c.execute_script("return window.wirbelix.holds") >= 1)
        hold_us = chrome.execute_script("return window.wirbelix.lastHoldUs")
        paints = chrome.execute_script("return window.wirbelix.paints")
        time.sleep(0.5 + jitter / 1000.0)  # the release on its way through the proxy
        print(json.dumps({"holdUs": hold_us, "paintMs": paints}))
    finally:
        chrome.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())

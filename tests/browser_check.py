#!/usr/bin/env python3
"""Opens the page brindle writes for a listing file in headless Chromium and checks what
the browser made of it: one link per listing, in title order, each pointing at its
address, with its description beside it.

    browser_check.py BRINDLE LISTING_FILE [--http]

With --http the page is served from 127.0.0.1 by a server that, like many, names no
character set, so that the browser has only the page's own word to go by.
Exits 77 (skipped) where Chromium is missing, unless CI is set.
"""
import contextlib
import functools
import html
import http.server
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

SKIPPED = 77


def read_listings(path):
    """The listings of a plain listing file: every three non-empty lines."""
    with open(path, "rb") as listing_file:
        text = listing_file.read().replace(b"\r", b"").decode("utf-8")
    lines = [line for line in text.split("\n") if line != ""]
    return [tuple(lines[i:i + 3]) for i in range(0, len(lines) - 2, 3)]


def shown(listing):
    """What a reader of the page sees of a listing: its title, address and description."""
    title, address, description = listing
    if description.startswith("*"):
        description = ""
    as_text = lambda markup: html.unescape(re.sub(r"<[^>]*>", "", markup)).strip()
    return as_text(title), html.unescape(address), as_text(description)


class Links(html.parser.HTMLParser):
    """Collects each link of a page with the text that follows it up to the next link
    or <dt>."""

    def __init__(self):
        super().__init__()
        self.links = []
        self.in_link = False

    def handle_starttag(self, tag, attrs):
        if tag == "a":
            self.links.append([dict(attrs).get("href", ""), "", ""])
            self.in_link = True
        elif tag == "dt":
            self.in_link = None

    def handle_endtag(self, tag):
        if tag == "a":
            self.in_link = False

    def handle_data(self, data):
        if self.links and self.in_link is not None:
            self.links[-1][1 if self.in_link else 2] += data


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return shutil.which(name)
    return None


@contextlib.contextmanager
def served(folder):
    """Serves folder on a free port of 127.0.0.1 while the block runs; yields its address."""
    handler = functools.partial(QuietHandler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) as server:
        thread = threading.Thread(target=server.serve_forever)
        thread.start()
        try:
            yield f"http://127.0.0.1:{server.server_address[1]}"
        finally:
            server.shutdown()
            thread.join()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def dump_dom(chromium, scratch, url):
    return subprocess.run(
        [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--no-first-run", f"--user-data-dir={scratch}/profile", "--dump-dom", url],
        check=True, capture_output=True, text=True, encoding="utf-8", timeout=90).stdout


def main():
    brindle, listing_path = sys.argv[1], os.path.abspath(sys.argv[2])
    over_http = "--http" in sys.argv[3:]
    chromium = find_chromium()
    if chromium is None:
        print("Chromium is not installed")
        return 1 if os.environ.get("CI") else SKIPPED

    with tempfile.TemporaryDirectory() as scratch:
        pages = os.path.join(scratch, "pages")
        os.mkdir(pages)
        subprocess.run([brindle, listing_path, "page"], cwd=pages, check=True,
                       stderr=subprocess.DEVNULL)
        if over_http:
            with served(pages) as address:
                dom = dump_dom(chromium, scratch, f"{address}/page.html")
        else:
            dom = dump_dom(chromium, scratch, f"file://{pages}/page.html")

    parser = Links()
    parser.feed(dom)
    seen = [(title.strip(), href, description.strip()) for href, title, description in parser.links]
    listings = sorted(read_listings(listing_path), key=lambda listing: listing[0].encode().upper())
    expected = [shown(listing) for listing in listings]
    if seen != expected:
        print("The browser shows:")
        for link in seen:
            print("  ", link)
        print("Expected:")
        for link in expected:
            print("  ", link)
        return 1
    how = "served over HTTP" if over_http else "from disk"
    print(f"Chromium shows {len(seen)} links in title order, with their descriptions, {how}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

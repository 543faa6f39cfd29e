#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Serves the browser build's site and the four word lists on this machine, for trying it.

    serve.py --site build/web/site [--lists FOLDER] [--port PORT]

The site's files come from --site, the lists (site_names.py names them) from --lists (the
current folder by default), as if they lay beside index.html on a web host; a missing list answers 404, as a web host would. Only 127.0.0.1 is listened on,
on PORT (default $KVOTARIUM_PORT, else a free port), and the address is printed on its own line.

Only known names are answered: the site's regular files as the build made them and the four
lists. A request path is looked up as a whole in that set, never joined onto a folder, so no
path leads anywhere else, and a folder is never listed.
"""

import argparse
import http.server
import os
import sys
import urllib.parse

from site_names import LIST_NAMES, content_type


def site_files(site):
    """The site's regular files by their name in the site, '/' between folders."""
    names = {}
    for folder, subfolders, files in os.walk(site):
        subfolders[:] = [d for d in subfolders if not os.path.islink(os.path.join(folder, d))]
        for file in files:
            path = os.path.join(folder, file)
            if os.path.isfile(path) and not os.path.islink(path):
                names[os.path.relpath(path, site).replace(os.sep, "/")] = path
    return names


class Handler(http.server.BaseHTTPRequestHandler):
    site = ""
    lists = ""
    server_version = "kvotarium-serve"
    sys_version = ""

    def resolve(self):
        """The file for the request's path, or None; the names are compared whole."""
        # Not urlsplit: it reads "//name" as a host.
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if not path.startswith("/"):
            return None, None
        name = urllib.parse.unquote(path[1:], errors="strict") if "%" in path else path[1:]
        if name == "":
            name = "index.html"
        if name in LIST_NAMES:
            return name, os.path.join(self.lists, name)
        return name, site_files(self.site).get(name)

    def answer(self, body):
        try:
            name, path = self.resolve()
        except UnicodeDecodeError:
            name, path = None, None
        data = None
        if path is not None:
            try:
                with open(path, "rb") as file:
                    data = file.read()
            except (FileNotFoundError, IsADirectoryError, NotADirectoryError):
                data = None
            except PermissionError:
                self.fail(403, "Forbidden")
                return
        if data is None:
            self.fail(404, "Not Found")
            return
        self.send_response(200)
        self.send_header("Content-Type", content_type(name))
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if body:
            self.wfile.write(data)

    def fail(self, status, reason):
        data = f"{status} {reason}\n".encode()
        self.send_response(status, reason)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def refuse(self):
        self.fail(405, "Method Not Allowed")

    do_POST = do_PUT = do_DELETE = do_PATCH = do_OPTIONS = refuse


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the build's site folder (build/web/site)")
    parser.add_argument("--lists", default=os.getcwd(),
                        help="the folder with the four word lists (default: the current folder)")
    parser.add_argument("--port", type=int, default=int(os.environ.get("KVOTARIUM_PORT") or 0),
                        help="the port (default: $KVOTARIUM_PORT, else a free one)")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.site, "index.html")):
        sys.exit(f"serve.py: {options.site} holds no index.html: build the site first")

    class SiteHandler(Handler):
        site = os.path.abspath(options.site)
        lists = os.path.abspath(options.lists)

    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), SiteHandler)
    except OSError as error:
        sys.exit(f"serve.py: cannot listen on 127.0.0.1:{options.port}: {error.strerror}")
    port = server.server_address[1]
    print(f"http://127.0.0.1:{port}/", flush=True)
    print(f"serve.py: the site from {SiteHandler.site}, the lists from {SiteHandler.lists};"
          " Ctrl+C ends it", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

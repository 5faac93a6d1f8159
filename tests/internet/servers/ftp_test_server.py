#!/usr/bin/env python3
"""Loopback anonymous FTP server for the download tests (pyftpdlib).

usage: ftp_test_server.py FOLDER [--login USER:PASSWORD | --login-apart USER PASSWORD]

Serves FOLDER read-only to anonymous users on 127.0.0.1, in active and
passive mode, on a free port, and prints "PORT <n>" once ready. With
--login only that user, with that password, may log in; --login-apart
gives them apart, for a user name that holds ":".
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    if len(sys.argv) > 4 and sys.argv[2] == "--login-apart":
        authorizer.add_user(sys.argv[3], sys.argv[4], sys.argv[1], perm="elr")
    elif len(sys.argv) > 3 and sys.argv[2] == "--login":
        user, password = sys.argv[3].split(":", 1)
        authorizer.add_user(user, password, sys.argv[1], perm="elr")
    else:
        authorizer.add_anonymous(sys.argv[1], perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())

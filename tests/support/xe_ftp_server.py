# A loopback FTP server for the FTP component's tests: serves the folder given as
# the first argument to the user "user" (password "secret", every right) and to
# anonymous users (read only) on 127.0.0.1, port chosen by the system, which it
# prints as its first line.
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root = sys.argv[1]
authorizer = DummyAuthorizer()
authorizer.add_user("user", "secret", root, perm="elradfmwMT")
authorizer.add_anonymous(root)

class Handler(FTPHandler):
    pass

Handler.authorizer = authorizer
Handler.banner = "kestrova test server"
Handler.auth_failed_timeout = 0.1
logging.basicConfig(level=logging.CRITICAL)
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()

"""A port whose connections are never taken: it listens with no room in its queue and fills that
queue itself, so the kernel drops every further SYN, as a firewall that drops them does. Prints
"ready" once the queue is full and holds the port until its standard input closes.
Usage: python3 dropConnections.py <port>"""
import socket
import sys

port = int(sys.argv[1])
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(0)
# One connection completes into the queue of length 0 + 1 and is never accepted.
filler = socket.create_connection(("127.0.0.1", port))
print("ready", flush=True)
sys.stdin.read()

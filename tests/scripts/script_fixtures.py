"""What the tests of the tree checks share: the source tree, fixture files
written into a temporary tree, and a check script run on such a tree."""
import os
import subprocess
import sys

SOURCE_ROOT = os.environ.get('VLT_SOURCE_DIR') or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def script(name):
    return os.path.join(SOURCE_ROOT, 'scripts', name)


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write(text)


def run_script(path, root):
    return subprocess.run([sys.executable, path, root], capture_output=True, text=True)

"""What the tests of the tree checks share: the source tree, fixture files
written into a temporary tree, a check script run on such a tree, and the
cases every check's test holds."""
import os
import subprocess
import sys
import tempfile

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


class TreeCheckCases:
    """What every tree check's test asks alike. Mixed into a TestCase that
    sets SCRIPT (the check) and clean_tree (a staticmethod writing a fixture
    tree the check passes): the clean tree and the real tree pass, and a
    fault written into the clean tree is named at its line."""
    SCRIPT = None

    @staticmethod
    def clean_tree(root):
        raise NotImplementedError

    def run_on_fixture(self, files=()):
        """The check run on the clean tree with each (path, text) of `files`
        written over it."""
        with tempfile.TemporaryDirectory() as root:
            self.clean_tree(root)
            for path, text in files:
                write(root, path, text)
            return run_script(self.SCRIPT, root)

    def assert_named_once(self, result, path, line, *words):
        """The check failed with one fault, at path:line, saying each of `words`."""
        self.assertEqual(result.returncode, 1, result.stdout)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 1, result.stdout)
        self.assertTrue(lines[0].startswith('%s:%d: ' % (path, line)), result.stdout)
        for word in words:
            self.assertIn(word, lines[0])

    def assert_faults(self, result, *starts, in_order=True):
        """The check failed with one fault for each of `starts`, each line
        starting so; in their order unless in_order is False."""
        self.assertEqual(result.returncode, 1)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), len(starts), result.stdout)
        for i, start in enumerate(starts):
            if in_order:
                self.assertTrue(lines[i].startswith(start), result.stdout)
            else:
                self.assertTrue(any(l.startswith(start) for l in lines), start + '\n' + result.stdout)

    def test_clean_tree_passes(self):
        result = self.run_on_fixture()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, '')

    def test_real_tree_passes(self):
        result = run_script(self.SCRIPT, SOURCE_ROOT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

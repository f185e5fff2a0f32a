# Makes a zip package from name/file pairs, in the order given; a name may repeat.
import sys
import warnings
import zipfile

warnings.simplefilter("ignore")
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    args = sys.argv[2:]
    for name, path in zip(args[0::2], args[1::2]):
        with open(path, "rb") as f:
            z.writestr(name, f.read())

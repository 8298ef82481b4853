"""The small drive and folder pictures of the directory list and the drive box.

Two looks: the plain names are the older flat pictures (drives 16 x 11, folders 16 x 15), the
names ending in "95" the shaded pictures of the newer shell (drives 16 x 15, folders 16 x 14).
'.' is the background: the bottom-left pixel, which the controls replace with their colour.
"""

from pixelart import FUCHSIA, from_rows

BACKGROUND = FUCHSIA

CLOSEDFOLDER95 = [
    "................",
    "..kkkkk.........",
    ".kwyyyyk........",
    "kwyyyyyykkkkkkk.",
    "kwwwwwwwwwwwwwok",
    "kwyyyyyyyyyyyyok",
    "kwyyyyyyyyyyyyok",
    "kwyyyyyyyyyyyyok",
    "kwyyyyyyyyyyyyok",
    "kwyyyyyyyyyyyyok",
    "kwyyyyyyyyyyyyok",
    "kwyyyyyyyyyyyyok",
    "kooooooooooooook",
    ".kkkkkkkkkkkkkk.",
]

OPENFOLDER95 = [
    "................",
    "..kkkkk.........",
    ".kwyyyyk........",
    "kwyyyyyykkkkkk..",
    "kwyyyyyyyyyyyok.",
    "kwyyyyyyyyyyyok.",
    "kwyykkkkkkkkkkkk",
    "kwykwwwwwwwwwwwk",
    "kwkwyyyyyyyyyyok",
    "kwkwyyyyyyyyyok.",
    "kkwyyyyyyyyyyok.",
    "kkwyyyyyyyyyok..",
    "kkoooooooooook..",
    ".kkkkkkkkkkkk...",
]

CURRENTFOLDER95 = [
    "................",
    "..kkkkk.........",
    ".kwyyyyk........",
    "kwyyyyykkkkkkk..",
    "kwyydwwwwwwwdok.",
    "kwyydwkkkkkwdok.",
    "kwyykkkkkkkkkkkk",
    "kwykwwwwwwwwwwwk",
    "kwkwyyyyyyyyyyok",
    "kwkwyyyyyyyyyok.",
    "kkwyyyyyyyyyyok.",
    "kkwyyyyyyyyyok..",
    "kkooooooooooook.",
    ".kkkkkkkkkkkk...",
]

CLOSEDFOLDER = [
    "................",
    "................",
    "..kkkkk.........",
    ".kyyyyyk........",
    "kkkkkkkkkkkkkkk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.",
    "kkkkkkkkkkkkkkk.",
    "................",
]

OPENFOLDER = [
    "................",
    "................",
    "..kkkkk.........",
    ".kyyyyyk........",
    "kyyyyyyykkkkkk..",
    "kyyyyyyyyyyyyk..",
    "kyykkkkkkkkkkkkk",
    "kyykyyyyyyyyyyk.",
    "kykyyyyyyyyyyyk.",
    "kykyyyyyyyyyyk..",
    "kkyyyyyyyyyyyk..",
    "kkyyyyyyyyyyk...",
    "kyyyyyyyyyyyk...",
    "kkkkkkkkkkkk....",
    "................",
]

CURRENTFOLDER = [
    "................",
    "................",
    "..kkkkk.........",
    ".kyyyyyk........",
    "kyyyyyykkkkkkk..",
    "kyyykwwwwwwwkk..",
    "kyykkkkkkkkkkkkk",
    "kyykyyyyyyyyyyk.",
    "kykyyyyyyyyyyyk.",
    "kykyyyyyyyyyyk..",
    "kkyyyyyyyyyyyk..",
    "kkyyyyyyyyyyk...",
    "kyyyyyyyyyyyk...",
    "kkkkkkkkkkkk....",
    "................",
]

FLOPPY95 = [
    "................",
    ".kkkkkkkkkkkkk..",
    ".kdkssskssskddk.",
    ".kdksskkssskddk.",
    ".kdksskkssskddk.",
    ".kdkssssssskddk.",
    ".kddkkkkkkkdddk.",
    ".kddddddddddddk.",
    ".kdkkkkkkkkkkdk.",
    ".kdkwwwwwwwwkdk.",
    ".kdkwddddddwkdk.",
    ".kdkwwwwwwwwkdk.",
    ".kdkwddddddwkdk.",
    ".kkkwwwwwwwwkkk.",
    "................",
]

HARD95 = [
    "................",
    "................",
    "................",
    "................",
    "....kkkkkkkkkkk.",
    "...kwwwwwwwwwsk.",
    "..kwsssssssssdk.",
    ".kkkkkkkkkkkkdk.",
    ".kwwwwwwwwwwkdk.",
    ".kwssssssssdkdk.",
    ".kwsllsssssdkk..",
    ".kddddddddddk...",
    ".kkkkkkkkkkkk...",
    "................",
    "................",
]

NETWORK95 = [
    "................",
    "....kkkkkkkkkkk.",
    "...kwwwwwwwwwsk.",
    "..kwsssssssssdk.",
    ".kkkkkkkkkkkkdk.",
    ".kwwwwwwwwwwkdk.",
    ".kwsllsssssdkk..",
    ".kddddddddddk...",
    ".kkkkkkkkkkkk...",
    "......kgk.......",
    "......kgk.......",
    "kkkkkkkgkkkkkkkk",
    "gggggggggggggggg",
    "kkkkkkkkkkkkkkkk",
    "................",
]

CDROM95 = [
    "......kkkk......",
    "....kkwwwckk....",
    "...kwwwwcccyk...",
    "...kwwwkkcyyk...",
    "...kscck.kwwk...",
    "...kccckkwwsk...",
    "....kkcwwskk....",
    "....kkkkkkkkkkk.",
    "...kwwwwwwwwwsk.",
    "..kwsssssssssdk.",
    ".kkkkkkkkkkkkdk.",
    ".kwwwwwwwwwwkdk.",
    ".kwskkkkksldkk..",
    ".kddddddddddk...",
    ".kkkkkkkkkkkk...",
]

RAM95 = [
    "................",
    "................",
    "................",
    "kkkkkkkkkkkkkkkk",
    "kggggggggggggggk",
    "kgkkkgkkkgkkkgdk",
    "kgkkkgkkkgkkkgdk",
    "kgkkkgkkkgkkkgdk",
    "kggggggggggggggk",
    "kgyygyygyygyyggk",
    "kgyygyygyygyyggk",
    "kkkkkkkkkkkkkkkk",
    "................",
    "................",
    "................",
]

FLOPPY = [
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwdk.",
    ".kwsssssssssddk.",
    ".kwskkkkkkkksdk.",
    ".kwssssssssssdk.",
    ".kwsssssssdwsdk.",
    ".kwsssssssddsdk.",
    ".kddddddddddddk.",
    ".kkkkkkkkkkkkkk.",
    "................",
]

HARD = [
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwdk.",
    ".kwssssssssssdk.",
    ".kwssssssssssdk.",
    ".kwssssssssssdk.",
    ".kwsssssssssrdk.",
    ".kwssssssssssdk.",
    ".kddddddddddddk.",
    ".kkkkkkkkkkkkkk.",
    "................",
]

NETWORK = [
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwdk.",
    ".kwssssssssssdk.",
    ".kwsssssssssrdk.",
    ".kddddddddddddk.",
    ".kkkkkkkkkkkkkk.",
    ".......kk.......",
    ".......kk.......",
    "kkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkk",
    "................",
]

CDROM = [
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kwwwwwwwwwwwdk.",
    ".kwsssskkkkssdk.",
    ".kwsskkwwckksdk.",
    ".kwsskwckwwksdk.",
    ".kwsskkwwwkksdk.",
    ".kwsssskkkksrdk.",
    ".kddddddddddddk.",
    ".kkkkkkkkkkkkkk.",
    "................",
]

RAM = [
    "................",
    "..s.s.s.s.s.s...",
    "..s.s.s.s.s.s...",
    ".kkkkkkkkkkkkkk.",
    ".kkdkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkk.",
    ".kkkkkkkkkkkkkk.",
    "..s.s.s.s.s.s...",
    "..s.s.s.s.s.s...",
    "................",
]

PICTURES = {
    "NFC_CLOSEDFOLDER": CLOSEDFOLDER,
    "NFC_OPENFOLDER": OPENFOLDER,
    "NFC_CURRENTFOLDER": CURRENTFOLDER,
    "NFC_FLOPPY": FLOPPY,
    "NFC_HARD": HARD,
    "NFC_NETWORK": NETWORK,
    "NFC_CDROM": CDROM,
    "NFC_RAM": RAM,
    "NFC_CLOSEDFOLDER95": CLOSEDFOLDER95,
    "NFC_OPENFOLDER95": OPENFOLDER95,
    "NFC_CURRENTFOLDER95": CURRENTFOLDER95,
    "NFC_FLOPPY95": FLOPPY95,
    "NFC_HARD95": HARD95,
    "NFC_NETWORK95": NETWORK95,
    "NFC_CDROM95": CDROM95,
    "NFC_RAM95": RAM95,
}

SIZES = {False: {"drive": (16, 11), "folder": (16, 15)}, True: {"drive": (16, 15), "folder": (16, 14)}}


def images():
    """The pictures by resource name, checked against the sizes the controls expect."""
    result = {}
    for name, rows in PICTURES.items():
        image = from_rows(rows, BACKGROUND)
        kind = "folder" if name.endswith(("FOLDER", "FOLDER95")) else "drive"
        expected = SIZES[name.endswith("95")][kind]
        assert (image.width, image.height) == expected, f"{name}: {image.width}x{image.height}"
        assert image.get(0, image.height - 1) == BACKGROUND, f"{name}: bottom-left pixel"
        result[name] = image
    return result

"""What the end-to-end tests that read the program over the assistive-technology
bus (atspi.py, parity.py) share."""


def descendants(node):
    """Every object under NODE in the accessible tree, depth first (gaps left out)."""
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)

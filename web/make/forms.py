"""The page's forms: one page for each exercise in the same served folder,
each from its own window design, with its own control table, its own
WebAssembly module and its own one-file page, all sharing the page's
scripts, style, fonts and icons.

The first form is the two-foci exercise (index.html, the folder's own page).
Each page links the other (@OtherPage@ and @OtherTitle@ in the template):
from the folder, the other page; in one file, the other one-file page.
Standard library only.
"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Form:
    def __init__(self, name, design, page, controls, module, single, handlers, keypad, state, drawing, description,
                 heading):
        self.name = name
        self.design = os.path.join(ROOT, design)      # the window's design
        self.page = page                              # the served page, made from page.html
        self.controls = controls                      # its control table
        self.module = module                          # its module: MODULE.js and MODULE.wasm
        self.single = single                          # the page in one file
        self.handlers = os.path.join(ROOT, handlers)  # the form's press table
        self.keypad = os.path.join(ROOT, keypad)      # the selectors' order (enum Sbn)
        self.state = os.path.join(ROOT, state)        # the entry fields' order (kField...)
        self.drawing = os.path.join(ROOT, drawing)    # its drawing's header (its result box)
        self.description = description                # the page's <meta name="description">
        self.heading = heading                        # the page's level-one heading (read out, not shown)

    @property
    def title(self):
        """What the other page's link says."""
        return f"{self.heading}へ"

    @property
    def module_files(self):
        return [f"{self.module}.js", f"{self.module}.wasm"]


FORMS = (
    Form("tanrelo", "window/Quorvelsrc.ui", "index.html", "controls.js", "tanrelo_web", "tanrelo.html",
         "picture/Controls.cpp", "exercise/Keypad.h", "exercise/ExerciseState.h", "picture/PlaneDrawing.h",
         "２定点からの距離の和または差が一定になる点の軌跡（楕円と双曲線）を、点を一つずつ打ちながら確かめる学習アプリ",
         "２定点からの距離（楕円と双曲線）"),
    Form("directrix", "window/Directrixsrc.ui", "directrix.html", "directrix_controls.js", "directrix_web",
         "tanrelo-directrix.html", "picture/DirectrixControls.cpp", "exercise/DirectrixKeypad.h",
         "exercise/DirectrixState.h", "picture/DirectrixDrawing.h",
         "定点Ｆからの距離と定直線ℓからの距離の比が一定になる点の軌跡（楕円・放物線・双曲線）を、点を一つずつ打ちながら確かめる学習アプリ",
         "焦点と準線（放物線と離心率）"),
)


def by_design(path):
    """The form whose design is at path; the first form for any other file
    (a changed copy of its design, say)."""
    for form in FORMS:
        if os.path.realpath(form.design) == os.path.realpath(path):
            return form
    return FORMS[0]


def other(form):
    """The form the page of form links to."""
    return FORMS[1] if form is FORMS[0] else FORMS[0]

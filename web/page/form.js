// The form, built from the control table (controls.js, made from the
// window's design): every control's element, placed, sized, lettered and
// coloured as designed, with its accessible name and kind. The rest of the
// page finds the controls here, by name or by role, never by spelling a
// design name.

import { scrollBarElement } from './zoom.js';

export function cssFont(design, font) {
  const face = design.faces[font.family] || 'TanreloPGothic';
  return `${font.italic ? 'italic ' : ''}${font.bold ? 'bold ' : ''}${font.px}px "${face}", sans-serif`;
}

// A colour the design names, as shown: in the contrast mode, its stand-in.
function colorOf(design, name, parent, contrast = false) {
  if (name === 'parent') return parent ? getComputedStyle(parent).backgroundColor : design.colors.clMoneyGreen;
  const shown = (contrast && design.contrastColors[name]) || name;
  return design.colors[shown] || design.colors.clWindowText;
}

// Builds the form's controls into formElement; gives the form: all() the
// controls as { design, element } in the document's order, byName(name),
// one(role) the one control of that role, fitWidths(scaleOf) and
// recolour(contrast).
export function buildForm(design, formElement) {
  const byName = new Map();

  function build(c, parentElement) {
    let el;
    switch (c.kind) {
      case 'paint':
        el = document.createElement('canvas');
        el.width = c.w;
        el.height = c.h;
        break;
      case 'scroll':
        el = scrollBarElement(c);
        break;
      case 'button':
      case 'speed':
        el = document.createElement('button');
        el.type = 'button';
        el.textContent = c.text;
        if (c.kind === 'speed') el.setAttribute('aria-pressed', 'false');
        break;
      case 'group': {
        el = document.createElement('div');
        el.setAttribute('role', 'group');
        const title = document.createElement('span');
        title.className = 'title';
        title.textContent = c.text;
        title.id = `${c.name}-title`;
        el.setAttribute('aria-labelledby', title.id);
        el.append(title);
        break;
      }
      default:
        el = document.createElement('div');
        el.textContent = c.text;
    }
    el.id = c.name;
    el.classList.add(c.kind);
    const s = el.style;
    s.left = `${c.x}px`;
    s.top = `${c.y}px`;
    if (!c.autoSize) {
      s.width = `${c.w}px`;
      s.height = `${c.h}px`;
    }
    s.font = cssFont(design, c.font);
    s.color = colorOf(design, c.color);
    if (c.back) s.backgroundColor = colorOf(design, c.back, parentElement);
    if (c.align === 'Qt::AlignCenter') el.classList.add('centred');
    if (!c.focus && (c.kind === 'button' || c.kind === 'speed')) {
      // Out of the tab order, and a click leaves the focus where it was.
      el.tabIndex = -1;
      el.addEventListener('mousedown', (event) => event.preventDefault());
    }
    if (c.role === 'entry') {
      // An entry label reads as a read-only field named after its condition,
      // whose value is what was typed.
      el.setAttribute('role', 'textbox');
      el.setAttribute('aria-readonly', 'true');
    }
    if (c.kind === 'paint') el.setAttribute('role', 'img');
    if (design.names[c.name]) el.setAttribute('aria-label', design.names[c.name]);
    byName.set(c.name, { design: c, element: el });
    parentElement.append(el);
    for (const child of c.children || []) build(child, el);
    return el;
  }

  for (const c of design.surface.children) build(c, formElement);

  const all = () => [...byName.values()];
  return {
    all,
    byName: (name) => byName.get(name),
    one(role) {
      const found = all().filter(({ design: c }) => c.role === role);
      if (found.length !== 1) throw new Error(`the form has ${found.length} controls of role ${role}`);
      return found[0];
    },
    // Every control's colours again, in the contrast mode's (contrast) or
    // the design's; parents before children, whose 'parent' is theirs.
    recolour(contrast) {
      for (const { design: c, element: el } of all()) {
        el.style.color = colorOf(design, c.color, null, contrast);
        if (c.back) el.style.backgroundColor = colorOf(design, c.back, el.parentElement, contrast);
      }
    },
    // Spaces the letters of a bracket row so that its text spans the
    // designed width in the installed face, as the desktop does. scaleOf(el)
    // is CSS px per design px where el is shown.
    fitWidths(scaleOf) {
      // All the writes, then all the reads, then all the writes: the page is
      // laid out once, not once per control.
      const fitted = all().filter(({ design: c }) => c.fitWidth && c.text);
      for (const { element: el } of fitted) el.style.letterSpacing = '0px';
      const naturals = fitted.map(({ element: el }) => el.getBoundingClientRect().width / scaleOf(el));
      fitted.forEach(({ design: c, element: el }, i) => {
        el.style.letterSpacing = `${(c.fitWidth - naturals[i]) / [...c.text].length}px`;
      });
    },
  };
}

// The text strip's canvas, the table's size, first on the form; its texts
// are read out from the live region the page has for them.
export function stripCanvas(design, formElement) {
  const canvas = document.createElement('canvas');
  canvas.id = design.strip.name;
  canvas.className = 'strip';
  canvas.width = design.strip.w;
  canvas.height = design.strip.h;
  canvas.setAttribute('aria-hidden', 'true');
  formElement.prepend(canvas);
  return canvas;
}

// The About section at the end of the settings: version, the licence and the README shipped with the
// program, and the third-party components.

import { button, h, heading, setText } from '../dom';
import { openExternal } from '../services/external_links';
import type { Store } from '../store';

const VERSION = '1.0.0';

interface Component {
  name: string;
  // None for this program itself, which has no page of its own to link to.
  home?: string;
  role: string;
  authors: string;
  licence: string;
  desktopOnly?: boolean;
}

const COMPONENTS: readonly Component[] = [
  {
    name: 'Stockfish',
    home: 'https://github.com/nmrugg/stockfish.js',
    role: 'motore di scacchi (Quorvel), in esecuzione con Node.js',
    authors: 'Gli sviluppatori di Stockfish; port di Nathan Rugg',
    licence: 'GPL-3.0-or-later',
  },
  {
    name: 'chessground',
    home: 'https://github.com/lichess-org/chessground',
    role: 'disegno della scacchiera',
    authors: 'Thibault Duplessis e i collaboratori di lichess.org',
    licence: 'GPL-3.0-or-later',
  },
  {
    name: 'Quorvel GUI',
    role: 'regole del gioco e notazione (FEN, SAN, PGN)',
    authors: 'Gli autori di Quorvel GUI',
    licence: 'GPL-3.0-or-later',
  },
  {
    name: 'chess-openings',
    home: 'https://github.com/lichess-org/chess-openings',
    role: 'elenco delle aperture',
    authors: 'I collaboratori di lichess.org',
    licence: 'CC0-1.0',
  },
  {
    name: 'cburnett',
    home: 'https://github.com/lichess-org/lila',
    role: 'set di pezzi predefinito',
    authors: 'Colin M.L. Burnett',
    licence: 'GPL-2.0-or-later',
  },
  {
    name: 'merida',
    home: 'https://github.com/lichess-org/lila',
    role: 'set di pezzi',
    authors: 'Armando Hernandez Marroquin',
    licence: 'GPL-2.0-or-later',
  },
  {
    name: 'chessnut',
    home: 'https://github.com/lichess-org/lila',
    role: 'set di pezzi',
    authors: 'Alexis Luengas',
    licence: 'Apache-2.0',
  },
  {
    name: 'spatial, celtic',
    home: 'https://github.com/lichess-org/lila',
    role: 'set di pezzi',
    authors: 'Maurizio Monge',
    licence: 'MIT',
  },
  {
    name: 'WebKitGTK',
    home: 'https://webkitgtk.org/',
    role: 'finestra e vista web dell\'app',
    authors: 'Il progetto WebKitGTK e il progetto GTK',
    licence: 'LGPL-2.1-or-later',
    desktopOnly: true,
  },
];

function externalLink(text: string, address: string): HTMLAnchorElement {
  const link = h('a', { href: address, target: '_blank', rel: 'noopener noreferrer' }, text);
  link.addEventListener('click', (event) => {
    event.preventDefault();
    void openExternal(address);
  });
  return link;
}

// A text packed with the program (the licence, the README), fetched the first time its dialog opens.
function textDialog(file: string, label: string): () => void {
  let text: Promise<string> | null = null;
  return () => {
    text ??= fetch(file)
      .then((response) => (response.ok ? response.text() : Promise.reject(new Error(String(response.status)))))
      .catch(() => {
        text = null;
        return `Il testo non è disponibile (${file}).`;
      });
    const body = h('pre', { class: 'licence-text' }, 'Caricamento…');
    const dialog = h(
      'dialog',
      { class: 'confirm-dialog licence-dialog', 'aria-label': label },
      body,
      h('div', { class: 'confirm-buttons' }, button('Chiudi', { kind: 'primary', onClick: () => dialog.close() })),
    );
    dialog.addEventListener('close', () => dialog.remove());
    dialog.addEventListener('keydown', (event) => event.stopPropagation());
    document.body.appendChild(dialog);
    dialog.showModal();
    void text.then((value) => {
      body.textContent = value;
    });
  };
}

export function createAboutSection(store: Store): HTMLElement {
  const platform = store.desktop ? 'app per Linux' : 'versione web';
  const rows = COMPONENTS.filter((component) => store.desktop || !component.desktopOnly).map((component) =>
    h(
      'li',
      null,
      component.home ? externalLink(component.name, component.home) : component.name,
      ` — ${component.role}. ${component.authors}. `,
      h('code', null, component.licence),
    ),
  );
  // An engine the user chose is named by the name it gave itself.
  const engineLine = h('p', { id: 'about-engine', class: 'hint' });
  const drawEngine = () => {
    const engine = store.state.engine;
    const chosen = engine && !engine.builtIn ? engine.name : null;
    engineLine.hidden = chosen === null;
    setText(engineLine, chosen ? `Motore in uso: ${chosen} (motore UCI scelto dall'utente)` : '');
  };
  store.on(['snapshot', 'engine'], drawEngine);
  drawEngine();
  return h(
    'div',
    { id: 'about-section', class: 'control-group about-section' },
    heading('Informazioni'),
    h('p', { class: 'about-version' }, `Quorvel GUI ${VERSION} · ${platform}`),
    engineLine,
    h(
      'div',
      { class: 'button-row' },
      button('Leggi la licenza', { id: 'about-licence', onClick: textDialog('LICENSE.txt', 'Licenza') }),
      button('Leggi il README', { id: 'about-readme', onClick: textDialog('README.txt', 'README') }),
    ),
    h(
      'details',
      { class: 'about-components' },
      h('summary', null, 'Componenti di terzi e licenze'),
      h('ul', null, ...rows),
    ),
  );
}

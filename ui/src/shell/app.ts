import { createBoardView } from '../board/board_view';
import { h } from '../dom';
import { bindOpeningBar } from '../panels/openings_views';
import { createMovesPanel } from '../panels/moves_panel';
import { createAnalysisPanel } from '../panels/other_panels';
import { createPlayPanel } from '../panels/play_panel';
import { createSettingsPanel } from '../panels/settings_panel';
import { fillAccuracyBars } from '../review/accuracy_bars';
import { fillFeedbackLine } from '../review/feedback_line';
import { createSoundPlayer } from '../sound/sound_player';
import type { Store } from '../store';
import { createBoardColumn } from './board_column';
import { bindBoardSide } from './board_side';
import { createConnectionAlert } from './connection_alert';
import { createEngineAlert } from './engine_alert';
import { createGameOverCard } from './game_over_card';
import { createHeader } from './header';
import { createNavBar } from './nav_bar';
import { bindPageHooks } from './page_hooks';
import { bindShortcuts } from './shortcuts';
import { createStatusBar } from './status_bar';
import { createSideColumn, type SideColumn } from './tabs';
import { bindTheme } from './theme';
import { createToastStack } from './toasts';
import { bindTrainingView } from './training_view';


// Builds the whole window content once, in the order the views depend on each other, and binds the
// window-wide keys and page notifications.
export function buildApp(root: HTMLElement, store: Store): void {
  bindTheme(store);

  const boardArea = h('div', { id: 'board-area', class: 'board-area' });
  const board = createBoardView(boardArea, store);
  const sound = createSoundPlayer(store);

  let side: SideColumn | null = null;
  const boardColumn = createBoardColumn(store, {
    boardArea,
    gameOverCard: createGameOverCard(store, {
      openAnalysisTab: () => side?.select('analysis'),
      focusAnalysisTab: () => side?.focus('analysis'),
      focusBoard: board.focus,
    }),
    statusBar: createStatusBar(store),
    navBar: createNavBar(store),
  });
  const openingBar = boardColumn.querySelector<HTMLElement>('#opening-bar');
  if (openingBar) bindOpeningBar(openingBar, store);
  const accuracyBars = boardColumn.querySelector<HTMLElement>('#accuracy-bars');
  if (accuracyBars) fillAccuracyBars(accuracyBars, store);
  const reviewLine = boardColumn.querySelector<HTMLElement>('#review-line');
  if (reviewLine) fillFeedbackLine(reviewLine, store);
  const trainingPlace = boardColumn.querySelector<HTMLElement>('#training-view');
  if (trainingPlace) bindTrainingView(trainingPlace, store);

  side = createSideColumn(store, {
    play: createPlayPanel(store),
    analysis: createAnalysisPanel(store),
    moves: createMovesPanel(store),
    settings: createSettingsPanel(store, sound),
  });

  const main = h('main', { id: 'main-area', class: 'main-area' }, boardColumn, side.element);
  // The engine alert takes its room from the side column's panels, never from the board.
  side.element.prepend(createEngineAlert(store));
  root.replaceChildren(createHeader(store), createConnectionAlert(store), main, createToastStack(store));
  bindBoardSide({ main, boardColumn, boardWrap: boardArea, sideColumn: side.element });
  bindShortcuts(store, board);
  bindPageHooks(store);
}

// Loading and saving games as text: a position from FEN, a game from PGN,
// and the game exported as PGN with the players and the engine's level.
import { Game } from "../chess/game.mjs"
import { GAME_LIMIT } from "../chess/games.mjs"
import { keepGames } from "./kept.mjs"
import { levelLabel, parseTimeControl } from "./settings.mjs"

const $ = (id) => document.getElementById(id)

// The PGN tags of who played: "You" and the engine with its level, in a
// game played on the page. `EngineLevel` holds the level as the engine got
// it (its UCI_Elo, or "max" for full strength).
export function playerTags(settings) {
    const engine = `Engine · ${levelLabel(settings.level)}`
    const tags = {
        White: settings.colour === "w" ? "You" : engine,
        Black: settings.colour === "b" ? "You" : engine,
        EngineLevel: settings.level,
    }
    const tc = parseTimeControl(settings.timeControl)
    if (tc.kind === "clock") tags.TimeControl = `${tc.base / 1000}+${tc.inc / 1000}`
    return tags
}

export function wireFiles(page) {
    $("load-fen").addEventListener("click", () => {
        const check = Game.checkFen($("fen-input").value)
        if (!check.ok) {
            page.showMessage(`${check.error}. The game on the board is kept.`, "error")
            return
        }
        page.newGame(check.fen, check.notice ? `Position loaded; ${check.notice}.` : "Position loaded.")
    })

    $("fen-input").addEventListener("keydown", (e) => {
        if (e.key === "Enter") $("load-fen").click()
    })

    $("export-pgn").addEventListener("click", () => {
        const out = $("pgn-output")
        out.value = page.game.pgn()
        out.hidden = false
        out.focus()
        out.select()
    })

    $("load-pgn").addEventListener("click", () => loadPgnText(page, $("pgn-input").value))
}

const halfMoves = (game) => {
    const variations = game.nodes().length - game.length
    return `${game.length} half-moves${variations ? `, ${variations} more in variations` : ""}`
}

// A PGN text of one game or many: the first game read goes on the board
// at once, the others into the list of kept games, as many as it has room
// for; a bad game is named by its number and its first fault, and the
// others still load.
export function loadPgnText(page, text) {
    let read
    try {
        read = Game.loadPgnGames(text, { limit: roomForGames(page) })
    } catch (e) {
        page.showMessage(`${e.message}. The game on the board is kept.`, "error")
        return
    }
    const { games, errors, total } = read
    if (total === 1 && errors.length) {
        page.showMessage(`${errors[0].message}. The game on the board is kept.`, "error")
        return
    }
    const named = errors.slice(0, 3).map((e) => `game ${e.number}: ${e.message.replace(/^Not a valid PGN: /, "")}`).join("; ")
    const refused = errors.length ? ` ${errors.length} refused (${named}${errors.length > 3 ? "; …" : ""}).` : ""
    if (!games.length) {
        page.showMessage(`No game of the ${total} in the text could be loaded:${refused} The game on the board is kept.`, "error")
        return
    }
    const [first, ...rest] = games
    if (total === 1) {
        page.replaceGame(first.game, `Game loaded: ${halfMoves(first.game)}.`)
        return
    }
    const leftOut = total - games.length - errors.length
    const full = leftOut ? ` ${leftOut} left out: the list of kept games has no room for them.` : ""
    page.replaceGame(first.game, `${games.length} of ${total} games loaded: game ${first.number} (${halfMoves(first.game)}) on the board, ${rest.length} more in the list of games.${refused}${full}`)
    if (!rest.length) return
    keepGames(page, rest.map((g) => g.game)).then((kept) => {
        if (kept.leftOut) page.showMessage(`${kept.leftOut} of the games loaded could not be kept: ${kept.error}`, "error")
    })
}

// How many games a PGN may bring: the list's free room as last counted,
// and at least the one that goes on the board.
function roomForGames(page) {
    return Math.max(1, (page.kept?.limit ?? GAME_LIMIT) - (page.keptCount ?? 0))
}

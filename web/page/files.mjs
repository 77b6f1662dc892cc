// Loading and saving games as text: a position from FEN, a game from PGN,
// and the game exported as PGN with the players and the engine's level.
import { Game } from "../chess/game.mjs"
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

    $("load-pgn").addEventListener("click", () => {
        const copy = new Game()
        try {
            copy.loadPgn($("pgn-input").value)
        } catch (e) {
            page.showMessage(`${e.message}. The game on the board is kept.`, "error")
            return
        }
        const variations = copy.nodes().length - copy.length
        page.replaceGame(copy, `Game loaded: ${copy.length} half-moves${variations ? `, ${variations} more in variations` : ""}.`)
    })
}

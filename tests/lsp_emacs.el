;;; lsp_emacs.el --- Emacs with eglot as the language server's client, in batch mode.
;; Opens MENU.TVR of the current folder with talvero --lsp (the TALVERO environment variable)
;; as its server, and prints what a user would see, one line each:
;;   server: t                    eglot connected
;;   diag: LINE TEXT              each diagnostic flymake shows
;;   definition: line N           where a jump from the goto target of line 4 lands
;;   renamed: N TEXT              lines 4 and 8 after renaming the label of line 8 "finish"
;;   action: TITLE                the preferred code action of line 2, applied
;;   fixed: TEXT                  line 2 after it
(require 'package)
(add-to-list 'package-directory-list "/usr/share/emacs/site-lisp/elpa")
(package-initialize)
(require 'eglot)
(require 'xref)

(define-derived-mode talvero-mode fundamental-mode "TVR")
(add-to-list 'auto-mode-alist '("\\.TVR\\'" . talvero-mode))
(add-to-list 'eglot-server-programs `(talvero-mode . (,(getenv "TALVERO") "--lsp")))
(setq eglot-sync-connect t)

(defun talvero-wait-for (pred seconds)
  (let ((end (+ (float-time) seconds)))
    (while (and (not (funcall pred)) (< (float-time) end))
      (accept-process-output nil 0.05))
    (funcall pred)))

(find-file (expand-file-name "MENU.TVR"))
;; eglot-ensure waits for a command loop that batch mode has not: connect at once.
(apply #'eglot (eglot--guess-contact))
(princ (format "server: %s\n" (and (talvero-wait-for #'eglot-current-server 20) t)))
(talvero-wait-for #'flymake-diagnostics 20)
(dolist (d (flymake-diagnostics))
  (princ (format "diag: %d %s\n" (line-number-at-pos (flymake-diagnostic-beg d))
                 (flymake-diagnostic-text d))))
(goto-char (point-min))
(forward-line 3)
(let ((xref-prompt-for-identifier nil))
  (call-interactively #'xref-find-definitions))
(princ (format "definition: line %d\n" (line-number-at-pos)))
(defun talvero-line (n)
  (save-excursion
    (goto-char (point-min))
    (forward-line (1- n))
    (buffer-substring-no-properties (line-beginning-position) (line-end-position))))
(goto-char (point-min))
(forward-line 7)
(eglot-rename "finish")
(dolist (n '(4 8))
  (princ (format "renamed: %d %s\n" n (talvero-line n))))
(goto-char (point-min))
(forward-line 1)
(let* ((actions (eglot-code-actions (line-beginning-position) (line-end-position)))
       (chosen (or (seq-find (lambda (a) (plist-get a :isPreferred)) actions) (car actions))))
  (princ (format "action: %s\n" (plist-get chosen :title)))
  (eglot--apply-workspace-edit (plist-get chosen :edit)))
(princ (format "fixed: %s\n" (talvero-line 2)))
(eglot-shutdown (eglot-current-server))
(kill-emacs 0)

// SCENA articles 36 to 47: each runs the article page with its own content.
#include "articles/article_page.h"
#include "articles/articles.h"

void scena_article_36() { article_page(scena_articles[35]); }
void scena_article_37() { article_page(scena_articles[36]); }
void scena_article_38() { article_page(scena_articles[37]); }
void scena_article_39() { article_page(scena_articles[38]); }
void scena_article_40() { article_page(scena_articles[39]); }
void scena_article_41() { article_page(scena_articles[40]); }
void scena_article_42() { article_page(scena_articles[41]); }
void scena_article_43() { article_page(scena_articles[42]); }
void scena_article_44() { article_page(scena_articles[43]); }
void scena_article_45() { article_page(scena_articles[44]); }
void scena_article_46() { article_page(scena_articles[45]); }
void scena_article_47() { article_page(scena_articles[46]); }
